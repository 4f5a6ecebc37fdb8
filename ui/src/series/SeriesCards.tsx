// A series as a card: a cover with its rating and favourite star (grid), or
// a row with a small cover, release date, rating, favourite toggle and play
// button (list). A click anywhere opens the series' details.
import { memo } from "react";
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

/**
 * The cover as the card's button, named by the title: the keyboard's way to the
 * details (Enter or Space); its click reaches the card, which opens them on a
 * click anywhere. The card's other controls sit beside it, never inside.
 */
function OpenButton({ className, series, name }: { className: string; series: SeriesRecord; name: string }) {
  return (
    <button type="button" className={className} aria-label={name}>
      <ProxiedImage src={cover(series)} alt="" loading="lazy" fallback={<span className="sr-fallback">📺</span>} />
    </button>
  );
}

/** Memoised, as the list card: a keystroke that keeps a series in the grid does not draw it again. */
export const SeriesGridCard = memo(function SeriesGridCard({ series, favorite, onOpen }: SeriesCardProps) {
  const name = decodeDisplayText(series.name);
  return (
    <article className="sr-card" onClick={() => onOpen(series)}>
      <div className="sr-card__cover">
        <OpenButton className="ct-open sr-card__open" series={series} name={name} />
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
});

export const SeriesListCard = memo(function SeriesListCard({
  series,
  favorite,
  onOpen,
  onToggleFavorite,
}: SeriesCardProps) {
  const name = decodeDisplayText(series.name);
  return (
    <article className="sr-row" onClick={() => onOpen(series)}>
      <div className="sr-row__cover">
        <OpenButton className="ct-open sr-row__open" series={series} name={name} />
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
});
