// The History view: what was watched, in three sections, with a selection
// to delete, "Clear All History" behind a confirmation, and a play button
// that resumes the entry in its own source.
import { useMemo, useState } from "react";
import { Check, History, Play, Trash2 } from "lucide-react";
import { ConfirmDialog } from "../components/dialog/ConfirmDialog";
import { useAppStore } from "../state/app-store";
import { useMayOpen } from "../state/use-may-open";
import type { HistoryEntry } from "../state/types";
import {
  everyShownSelected,
  historyImage,
  keptSelection,
  progressShare,
  sectionsOf,
  toggled,
  watchedAtText,
  withAllShown,
  type ImageSources,
  type KindFilter,
} from "./library-rules";
import { CardImage, EmptyLibrary, LibraryHeader } from "./LibraryParts";
import { openTarget, useOpenEntry } from "../frame/navigation/open-entry";
import "./library.css";

export function HistoryView() {
  const history = useAppStore((s) => s.recentlyWatched);
  const removeMultipleFromHistory = useAppStore((s) => s.removeMultipleFromHistory);
  const forceClearRecentlyWatched = useAppStore((s) => s.forceClearRecentlyWatched);
  const channels = useAppStore((s) => s.channels);
  const movies = useAppStore((s) => s.movies);
  const series = useAppStore((s) => s.series);
  const favorites = useAppStore((s) => s.favorites);
  const [filter, setFilter] = useState<KindFilter>("all");
  const [picked, setPicked] = useState<ReadonlySet<string>>(new Set());
  const [confirming, setConfirming] = useState(false);

  // Entries deleted elsewhere (or cleared) drop out of the selection.
  const selected = useMemo(() => keptSelection(picked, history), [picked, history]);
  const mayOpen = useMayOpen();
  // While the parental lock is on, entries of locked categories stay out of sight.
  const sections = useMemo(() => sectionsOf(history.filter(mayOpen), filter), [history, mayOpen, filter]);
  const shown = useMemo(() => sections.flatMap((s) => s.entries), [sections]);
  const images = useMemo<ImageSources>(
    () => ({ channels, movies, series, favorites }),
    [channels, movies, series, favorites],
  );
  const allSelected = everyShownSelected(selected, shown);

  const deleteSelected = () => {
    removeMultipleFromHistory([...selected]);
    setPicked(new Set());
  };

  return (
    <div className="page lib-view" data-testid="history-view">
      <LibraryHeader title="History" icon={<History size={22} />} filter={filter} onFilter={setFilter}>
        {selected.size > 0 && (
          <button type="button" className="btn btn--danger btn--small" onClick={deleteSelected}>
            <Trash2 size={15} /> Delete Selected ({selected.size})
          </button>
        )}
        {history.length > 0 && (
          <>
            <button
              type="button"
              className="btn btn--small"
              onClick={() => setPicked(allSelected ? new Set() : withAllShown(selected, shown))}
            >
              {allSelected ? "Deselect All" : "Select All"}
            </button>
            <button type="button" className="btn btn--ghost btn--small" onClick={() => setConfirming(true)}>
              Clear All History
            </button>
          </>
        )}
      </LibraryHeader>
      <main className="lib-body">
        {sections.length === 0 ? (
          <EmptyLibrary
            icon={<History size={32} />}
            title="No history found"
            text="Start watching content to see it here."
          />
        ) : (
          sections.map((section) => (
            <section key={section.kind} className="lib-section" aria-label={section.title}>
              <h2 className="lib-section__title">
                {section.title} <span className="lib-section__count">{section.entries.length}</span>
              </h2>
              <ul className={`lib-grid lib-grid--${section.kind}`}>
                {section.entries.map((entry) => (
                  <HistoryCard
                    key={entry.id}
                    entry={entry}
                    image={historyImage(entry, images)}
                    selected={selected.has(entry.id)}
                    onToggle={() => setPicked(toggled(selected, entry.id))}
                  />
                ))}
              </ul>
            </section>
          ))
        )}
      </main>
      <ConfirmDialog
        isOpen={confirming}
        title="Clear Watch History"
        message="Are you sure you want to permanently delete all watch history? This action cannot be undone."
        confirmText="Clear History"
        cancelText="Cancel"
        variant="danger"
        onConfirm={forceClearRecentlyWatched}
        onClose={() => setConfirming(false)}
      />
    </div>
  );
}

interface HistoryCardProps {
  entry: HistoryEntry;
  image: string | undefined;
  selected: boolean;
  onToggle(): void;
}

function HistoryCard({ entry, image, selected, onToggle }: HistoryCardProps) {
  const playlists = useAppStore((s) => s.playlists);
  const activeId = useAppStore((s) => s.activePlaylistId);
  const open = useOpenEntry();
  const name = String(entry.name ?? "");
  const target = openTarget(entry, activeId, playlists);
  const share = progressShare(entry);
  const source =
    entry.playlistId && entry.playlistId !== activeId
      ? playlists.find((p) => p.id === entry.playlistId)?.name
      : undefined;

  return (
    <li className={`lib-card${selected ? " lib-card--selected" : ""}`} data-testid="history-card">
      <div className="lib-card__frame">
        <CardImage kind={entry.type} src={image} name={name} />
        <label className="lib-card__select">
          <input type="checkbox" checked={selected} onChange={onToggle} aria-label={`Select ${name}`} />
          <span className="lib-card__box" aria-hidden>
            {selected && <Check size={14} strokeWidth={3} />}
          </span>
        </label>
        {/* The card opens the details; its play button plays. */}
        <div className="lib-card__hover" onClick={() => target.kind === "open" && open(entry, "details")}>
          <button
            type="button"
            className="lib-card__play"
            aria-label={`Play ${name}`}
            disabled={target.kind !== "open"}
            title={target.kind === "open" ? undefined : target.reason}
            onClick={(e) => {
              e.stopPropagation();
              open(entry);
            }}
          >
            <Play size={20} fill="currentColor" />
          </button>
        </div>
        {share > 0 && (
          <div className="lib-card__progress" role="progressbar" aria-valuenow={Math.round(share * 100)}>
            <span style={{ width: `${share * 100}%` }} />
          </div>
        )}
      </div>
      <h3 className="lib-card__name" title={name}>
        {name}
      </h3>
      <p className="lib-card__meta">
        {watchedAtText(entry.watchedAt)}
        {source && <span className="lib-card__source"> · {source}</span>}
      </p>
    </li>
  );
}
