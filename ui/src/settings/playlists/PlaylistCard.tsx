import { CheckCircle2, FileText, Loader2, Pencil, RefreshCw, Server, Trash2 } from "lucide-react";
import type { Playlist } from "../../state/types";

const grouped = (n: number) => n.toLocaleString("en-US");

function figures(p: Playlist): [string, string][] {
  const list: [string, string][] = [];
  if (typeof p.channelCount === "number") list.push(["Channels", grouped(p.channelCount)]);
  if (typeof p.movieCount === "number") list.push(["Movies", grouped(p.movieCount)]);
  if (typeof p.seriesCount === "number") list.push(["Series", grouped(p.seriesCount)]);
  if (p.expiry) list.push(["Expires", p.expiry]);
  if (p.lastRefreshed && list.length > 0) {
    const when = new Date(p.lastRefreshed);
    if (!Number.isNaN(when.getTime())) list.push(["Last Refreshed", when.toLocaleString()]);
  }
  return list;
}

interface PlaylistCardProps {
  playlist: Playlist;
  active: boolean;
  refreshing: boolean;
  onActivate(): void;
  onRefresh(): void;
  onEdit(): void;
  onDelete(): void;
}

export function PlaylistCard({
  playlist,
  active,
  refreshing,
  onActivate,
  onRefresh,
  onEdit,
  onDelete,
}: PlaylistCardProps) {
  const stats = figures(playlist);
  const stop = (fn: () => void) => (e: React.MouseEvent) => {
    e.stopPropagation();
    fn();
  };
  return (
    <article
      className={`playlist-card${active ? " playlist-card--active" : ""}`}
      style={{ "--card-color": playlist.color ?? "#FF6B6B" } as React.CSSProperties}
      onClick={onActivate}
      data-testid="playlist-card"
      data-playlist-id={playlist.id}
    >
      <div className="playlist-card__main">
        <span className="playlist-card__icon">
          {playlist.type === "xtream" ? <Server size={20} /> : <FileText size={20} />}
        </span>
        <div className="playlist-card__title">
          <h3>
            {playlist.name}
            {active && (
              <span className="badge badge--active">
                <CheckCircle2 size={13} /> Active
              </span>
            )}
          </h3>
          <p>{playlist.type === "xtream" ? "Xtream Codes" : "M3U Playlist"}</p>
        </div>
        <div className="playlist-card__actions">
          {!active && (
            <button type="button" className="btn btn--small" onClick={stop(onActivate)}>
              Set Active
            </button>
          )}
          <button type="button" className="btn btn--small" onClick={stop(onRefresh)} disabled={refreshing}>
            {refreshing ? <Loader2 size={15} className="spin" /> : <RefreshCw size={15} />}
            Update Playlist
          </button>
          <button
            type="button"
            className="icon-btn icon-btn--small"
            aria-label={`Edit ${playlist.name}`}
            title="Edit"
            onClick={stop(onEdit)}
          >
            <Pencil size={16} />
          </button>
          <button
            type="button"
            className="icon-btn icon-btn--small icon-btn--danger"
            aria-label={`Delete ${playlist.name}`}
            title="Delete"
            onClick={stop(onDelete)}
          >
            <Trash2 size={16} />
          </button>
        </div>
      </div>
      {stats.length > 0 && (
        <dl className="playlist-card__stats">
          {stats.map(([label, value]) => (
            <div key={label} className="stat" data-stat={label}>
              <dt>{label}</dt>
              <dd>{value}</dd>
            </div>
          ))}
        </dl>
      )}
    </article>
  );
}
