// A movie's details over the grid: poster, rating badge, year, running time,
// genre, synopsis, director and cast, and "Play Movie".
import { Play, X } from "lucide-react";
import { ProxiedImage } from "../components/image/ProxiedImage";
import { useEscapeLayer } from "../components/dialog/escape-layers";
import { decodeDisplayText } from "../frame/decode-display-text";
import { detailsRuntime, detailsYear, ratingBadge } from "./details-rules";
import type { DetailsState } from "./use-movie-details";

export interface MovieDetailsPanelProps {
  state: DetailsState;
  onClose(): void;
  onPlay(): void;
}

export function MovieDetailsPanel({ state, onClose, onPlay }: MovieDetailsPanelProps) {
  useEscapeLayer(onClose);
  const { movie, details, loading } = state;
  const badge = ratingBadge(details.omdb, movie.rating);
  const year = detailsYear(details);
  const runtime = detailsRuntime(details);
  const { info } = details;
  return (
    <div className="mv-details__backdrop" onClick={onClose} data-testid="movie-details-backdrop">
      <section
        className="mv-details"
        role="dialog"
        aria-modal="true"
        aria-label={decodeDisplayText(movie.name)}
        onClick={(e) => e.stopPropagation()}
      >
        <button type="button" className="mv-details__close" onClick={onClose} aria-label="Close">
          <X size={18} />
        </button>
        {loading ? (
          <div className="ct-spinner" role="status" aria-label="Loading details" />
        ) : (
          <div className="mv-details__body">
            <div className="mv-details__poster">
              <ProxiedImage
                src={info.poster || (movie.stream_icon as string | undefined)}
                alt=""
                fallback={<span className="mv-card__fallback">🎬</span>}
              />
            </div>
            <div className="mv-details__text">
              <h2>{decodeDisplayText(movie.name)}</h2>
              <div className="mv-details__facts">
                {badge && <span className="mv-badge">⭐ {badge}</span>}
                {year && <span>{year}</span>}
                {runtime && <span>{runtime}</span>}
                {info.genre && <span>{info.genre}</span>}
              </div>
              {info.plot && (
                <>
                  <h3>Synopsis</h3>
                  <p>{info.plot}</p>
                </>
              )}
              {info.director && (
                <>
                  <h3>Director</h3>
                  <p>{info.director}</p>
                </>
              )}
              {info.actors && (
                <>
                  <h3>Cast</h3>
                  <p>{info.actors}</p>
                </>
              )}
              <button type="button" className="btn btn--primary mv-details__play" onClick={onPlay}>
                <Play size={16} /> Play Movie
              </button>
            </div>
          </div>
        )}
      </section>
    </div>
  );
}
