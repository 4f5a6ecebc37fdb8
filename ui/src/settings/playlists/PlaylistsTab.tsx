import { useEffect, useRef, useState } from "react";
import { ListPlus, Plus } from "lucide-react";
import type { FlowStep } from "../../data/sources/flow-steps";
import { refreshSource } from "../../data/sources/refresh-source";
import { ConfirmDialog } from "../../components/dialog/ConfirmDialog";
import { showToast } from "../../frame/toasts/toast";
import { appStore, useAppStore } from "../../state/app-store";
import type { Playlist } from "../../state/types";
import { PlaylistCard } from "./PlaylistCard";
import { PlaylistDialog } from "./PlaylistDialog";
import { deletePlaylist } from "./playlist-removal";
import { RefreshDialog } from "./RefreshDialog";

export const REFRESH_CLOSE_DELAY_MS = 1500;

interface RefreshState {
  playlistId: string;
  name: string;
  steps: FlowStep[];
  error: string;
  running: boolean;
}

export function PlaylistsTab() {
  const playlists = useAppStore((s) => s.playlists);
  const activeId = useAppStore((s) => s.activePlaylistId);
  const setActivePlaylist = useAppStore((s) => s.setActivePlaylist);
  const [dialog, setDialog] = useState<{ playlist?: Playlist } | null>(null);
  const [toDelete, setToDelete] = useState<Playlist | null>(null);
  const [refresh, setRefresh] = useState<RefreshState | null>(null);
  const closeTimer = useRef<ReturnType<typeof setTimeout>>(undefined);
  useEffect(() => () => clearTimeout(closeTimer.current), []);

  // A deleted card takes the focus with it: once it is gone, focus goes to the
  // delete button of the card that took its place (or of the one before it),
  // else to "Add Playlist".
  const list = useRef<HTMLDivElement>(null);
  const addButton = useRef<HTMLButtonElement>(null);
  const afterRemoval = useRef<{ removed: string; neighbour: string | null } | null>(null);
  useEffect(() => {
    const pending = afterRemoval.current;
    if (!pending || playlists.some((p) => p.id === pending.removed)) return;
    afterRemoval.current = null;
    const card = pending.neighbour
      ? list.current?.querySelector(`[data-playlist-id="${CSS.escape(pending.neighbour)}"]`)
      : null;
    (card?.querySelector<HTMLElement>(".icon-btn--danger") ?? addButton.current)?.focus();
  }, [playlists]);

  const runRefresh = async (playlist: Playlist) => {
    clearTimeout(closeTimer.current);
    setRefresh({ playlistId: playlist.id, name: playlist.name, steps: [], error: "", running: true });
    const result = await refreshSource(
      playlist,
      { onSteps: (steps) => setRefresh((r) => (r && r.playlistId === playlist.id ? { ...r, steps } : r)) },
      { store: appStore },
    );
    const error = result.ok ? "" : result.error;
    if (error) showToast({ title: playlist.name, message: error, type: "error" });
    setRefresh((r) => (r && r.playlistId === playlist.id ? { ...r, error, running: false } : r));
    closeTimer.current = setTimeout(() => setRefresh(null), REFRESH_CLOSE_DELAY_MS);
  };

  const openAdd = () => setDialog({});

  return (
    <section className="settings-section" data-testid="playlists-tab">
      <header className="settings-section__head">
        <div>
          <h2>Playlists</h2>
          <p>Manage your IPTV playlists and connections</p>
        </div>
        <button ref={addButton} type="button" className="btn btn--primary" onClick={openAdd}>
          <Plus size={16} /> Add Playlist
        </button>
      </header>

      {playlists.length === 0 ? (
        <div className="settings-empty settings-empty--playlists">
          <span className="settings-empty__icon">
            <ListPlus size={30} />
          </span>
          <h3>No Playlists Added</h3>
          <p>Add your first IPTV playlist to get started</p>
          <button type="button" className="btn btn--primary" onClick={openAdd}>
            <Plus size={16} /> Add Playlist
          </button>
        </div>
      ) : (
        <div className="playlist-list" ref={list}>
          {playlists.map((p) => (
            <PlaylistCard
              key={p.id}
              playlist={p}
              active={p.id === activeId}
              refreshing={refresh?.playlistId === p.id && refresh.running}
              onActivate={() => setActivePlaylist(p.id)}
              onRefresh={() => void runRefresh(p)}
              onEdit={() => setDialog({ playlist: p })}
              onDelete={() => setToDelete(p)}
            />
          ))}
        </div>
      )}

      {dialog && <PlaylistDialog playlist={dialog.playlist} onClose={() => setDialog(null)} />}
      {refresh && (
        <RefreshDialog
          name={refresh.name}
          steps={refresh.steps}
          error={refresh.error}
          running={refresh.running}
          onClose={() => setRefresh(null)}
        />
      )}
      <ConfirmDialog
        isOpen={!!toDelete}
        title="Delete Playlist?"
        message="Are you sure you want to delete this playlist? This action cannot be undone."
        confirmText="Delete"
        cancelText="Cancel"
        variant="danger"
        onConfirm={() => {
          if (!toDelete) return;
          const ids = playlists.map((p) => p.id);
          const at = ids.indexOf(toDelete.id);
          afterRemoval.current = { removed: toDelete.id, neighbour: ids[at + 1] ?? ids[at - 1] ?? null };
          void deletePlaylist(toDelete.id);
        }}
        onClose={() => setToDelete(null)}
      />
    </section>
  );
}
