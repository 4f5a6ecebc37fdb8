// A series as a card: a cover with its rating and favourite star (grid), or
// a row with a small cover, release date, rating, favourite toggle and play
// button (list). A click anywhere opens the series' details.
import { Heart, Play, Star } from "lucide-react";
import { ProxiedImage } from "../components/image/ProxiedImage";
import { decodeDisplayText } from "../frame/decode-display-text";
import type { SeriesRecord } from "../state/types";

export interface SeriesCardProps {
  series: SeriesRecord;
  favorite: boolean;
  onOpen(series: SeriesRecord): void;
  onToggleFavorite(series: SeriesRecord): void;
}

const cover = (series: SeriesRecord) => (series.cover ?? series.poster) as string | undefined;
const text = (value: unknown) => (value === undefined || value === null ? "" : String(value));

export function SeriesGridCard({ series, favorite, onOpen }: SeriesCardProps) {
  const name = decodeDisplayText(series.name);
  return (
    <article
      className="sr-card"
      role="button"
      tabIndex={0}
      aria-label={name}
      onClick={() => onOpen(series)}
      onKeyDown={(e) => e.key === "Enter" && onOpen(series)}
    >
      <div className="sr-card__cover">
        <ProxiedImage src={cover(series)} alt="" loading="lazy" fallback={<span className="sr-fallback">📺</span>} />
        {text(series.rating) && (
          <span className="ct-card__rating">
            <Star size={11} fill="currentColor" /> {text(series.rating)}
          </span>
        )}
        {favorite && (
          <span className="ct-card__favorite" aria-label="Favorite">
            ⭐
          </span>
        )}
      </div>
      <h3 className="sr-card__title" title={name}>
        {name}
      </h3>
      <p className="sr-card__date">{text(series.release_date)}</p>
    </article>
  );
}

export function SeriesListCard({ series, favorite, onOpen, onToggleFavorite }: SeriesCardProps) {
  const name = decodeDisplayText(series.name);
  return (
    <article
      className="sr-row"
      role="button"
      tabIndex={0}
      aria-label={name}
      onClick={() => onOpen(series)}
      onKeyDown={(e) => e.key === "Enter" && onOpen(series)}
    >
      <div className="sr-row__cover">
        <ProxiedImage src={cover(series)} alt="" loading="lazy" fallback={<span className="sr-fallback">📺</span>} />
      </div>
      <div className="sr-row__text">
        <h3 className="sr-card__title">{name}</h3>
        <p className="sr-card__date">{text(series.release_date)}</p>
      </div>
      {text(series.rating) && (
        <span className="sr-row__rating">
          <Star size={12} fill="currentColor" /> {text(series.rating)}
        </span>
      )}
      <button
        type="button"
        className="btn btn--ghost"
        aria-label={favorite ? "Remove from Favorites" : "Add to Favorites"}
        onClick={(e) => {
          e.stopPropagation();
          onToggleFavorite(series);
        }}
      >
        <Heart size={16} fill={favorite ? "currentColor" : "none"} />
      </button>
      {/* Like the rest of the row, it opens the details, where an episode is chosen. */}
      <button type="button" className="btn btn--ghost" aria-label="Play">
        <Play size={16} />
      </button>
    </article>
  );
}
