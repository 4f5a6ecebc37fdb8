import { useNavigate } from "react-router-dom";
import { Check, ChevronDown, FileText, ListVideo, Plus, Server } from "lucide-react";
import { useAppStore } from "../../state/app-store";
import type { Playlist } from "../../state/types";
import { ROUTES } from "../navigation/routes";
import { sourceDetail, typeLabel } from "./header-format";
import { useMenuState } from "./use-dismiss";

export function SourceIcon({ type, size = 18 }: { type: Playlist["type"] | undefined; size?: number }) {
  if (type === "xtream") return <Server size={size} />;
  if (type === "m3u") return <FileText size={size} />;
  return <ListVideo size={size} />;
}

export function SourceSwitcher() {
  const playlists = useAppStore((s) => s.playlists);
  const activeId = useAppStore((s) => s.activePlaylistId);
  const setActivePlaylist = useAppStore((s) => s.setActivePlaylist);
  const active = playlists.find((p) => p.id === activeId) ?? playlists.find((p) => p.active) ?? null;
  const navigate = useNavigate();
  const { open, root, close, toggle } = useMenuState();

  return (
    <div className="header-menu" ref={root}>
      <button
        type="button"
        className="source-switcher"
        aria-haspopup="menu"
        aria-expanded={open}
        onClick={toggle}
        data-testid="source-switcher"
      >
        <span className="source-switcher__icon" style={active?.color ? { color: active.color } : undefined}>
          <SourceIcon type={active?.type} />
        </span>
        <span className="source-switcher__text">
          <span className="source-switcher__name">{active?.name ?? "No Playlist"}</span>
          <span className="source-switcher__type">{typeLabel(active?.type)}</span>
        </span>
        <ChevronDown size={16} className="source-switcher__chevron" />
      </button>
      {open && (
        <div className="popover source-menu" role="menu">
          <p className="menu-heading">Your Playlists ({playlists.length})</p>
          {playlists.length === 0 ? (
            <p className="source-menu__empty">No playlists added yet</p>
          ) : (
            <div className="source-menu__list">
              {playlists.map((p) => {
                const isActive = p.id === active?.id;
                return (
                  <button
                    key={p.id}
                    type="button"
                    role="menuitemradio"
                    aria-checked={isActive}
                    className={`menu-item source-menu__item${isActive ? " source-menu__item--active" : ""}`}
                    onClick={() => {
                      setActivePlaylist(p.id);
                      close();
                    }}
                  >
                    <span className="source-menu__dot" style={{ background: p.color ?? "var(--accent-color)" }} />
                    <span className="source-menu__text">
                      <span className="source-menu__name">{p.name}</span>
                      <span className="source-menu__detail">{sourceDetail(p)}</span>
                    </span>
                    {isActive && <Check size={16} className="source-menu__check" />}
                  </button>
                );
              })}
            </div>
          )}
          <div className="menu-separator" />
          <button
            type="button"
            role="menuitem"
            className="menu-item source-menu__add"
            onClick={() => {
              close();
              navigate(ROUTES.settings);
            }}
          >
            <Plus size={16} /> Add New Playlist
          </button>
        </div>
      )}
    </div>
  );
}
