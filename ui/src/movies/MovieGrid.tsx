// The poster grid: rows virtualised, so only posters in view are drawn and
// loaded, within the drawing limit that grows as the user nears the bottom.
import { useLayoutEffect, useRef, useState } from "react";
import { useVirtualizer } from "@tanstack/react-virtual";
import { Heart, Play, Star } from "lucide-react";
import { ProxiedImage } from "../components/image/ProxiedImage";
import { decodeDisplayText } from "../frame/decode-display-text";
import type { MovieRecord } from "../state/types";
import { cardRating, drawnAfterScroll, FIRST_DRAWN, movieIdOf } from "./catalogue-rules";

const CARD_WIDTH = 160;
const GAP = 16;
const ROW_HEIGHT = 290;

export interface MovieGridProps {
  movies: MovieRecord[];
  sourceColor?: string;
  isFavorite(movie: MovieRecord): boolean;
  onOpen(movie: MovieRecord): void;
  onPlay(movie: MovieRecord): void;
  onToggleFavorite(movie: MovieRecord): void;
}

export function columnsFor(width: number): number {
  return Math.max(1, Math.floor((width + GAP) / (CARD_WIDTH + GAP)));
}

/** Keyed by category and search by its parent: a new list starts at the top with 100 cards. */
export function MovieGrid(props: MovieGridProps) {
  const scrollRef = useRef<HTMLDivElement | null>(null);
  const [width, setWidth] = useState(() => (typeof window === "undefined" ? 1000 : window.innerWidth - 300));
  const [drawn, setDrawn] = useState(FIRST_DRAWN);

  useLayoutEffect(() => {
    const element = scrollRef.current;
    if (!element) return;
    if (element.clientWidth) setWidth(element.clientWidth);
    if (typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(([entry]) => entry.contentRect.width && setWidth(entry.contentRect.width));
    observer.observe(element);
    return () => observer.disconnect();
  }, []);

  const shown = Math.min(drawn, props.movies.length);
  const columns = columnsFor(width);
  const rows = Math.ceil(shown / columns);
  const virtualizer = useVirtualizer({
    count: rows,
    getScrollElement: () => scrollRef.current,
    estimateSize: () => ROW_HEIGHT,
    initialRect: { width, height: typeof window === "undefined" ? 800 : window.innerHeight },
    overscan: 2,
  });

  return (
    <div
      ref={scrollRef}
      className="mv-grid"
      data-testid="movie-grid"
      onScroll={(e) => {
        const el = e.currentTarget;
        const next = drawnAfterScroll(drawn, props.movies.length, {
          top: el.scrollTop,
          height: el.scrollHeight,
          viewport: el.clientHeight,
        });
        if (next !== drawn) setDrawn(next);
      }}
    >
      <div style={{ height: virtualizer.getTotalSize(), position: "relative" }}>
        {virtualizer.getVirtualItems().map((row) => (
          <div
            key={row.index}
            className="mv-grid__row"
            style={{ transform: `translateY(${row.start}px)`, height: ROW_HEIGHT, gap: GAP }}
          >
            {props.movies.slice(row.index * columns, Math.min(shown, (row.index + 1) * columns)).map((movie) => (
              <MovieCard key={movieIdOf(movie)} movie={movie} {...props} />
            ))}
          </div>
        ))}
      </div>
    </div>
  );
}

function MovieCard({ movie, ...props }: MovieGridProps & { movie: MovieRecord }) {
  const favorite = props.isFavorite(movie);
  const rating = cardRating(movie.rating);
  const name = decodeDisplayText(movie.name);
  return (
    <article className="mv-card" style={{ width: CARD_WIDTH }}>
      <div
        className="mv-card__poster"
        role="button"
        tabIndex={0}
        aria-label={name}
        onClick={() => props.onOpen(movie)}
        onKeyDown={(e) => e.key === "Enter" && props.onOpen(movie)}
      >
        <ProxiedImage
          src={movie.stream_icon as string | undefined}
          alt=""
          loading="lazy"
          fallback={<span className="mv-card__fallback">🎬</span>}
        />
        {props.sourceColor && <span className="mv-card__bar" style={{ background: props.sourceColor }} />}
        {rating && (
          <span className="mv-card__rating">
            <Star size={11} fill="currentColor" /> {rating}
          </span>
        )}
        {favorite && (
          <span className="mv-card__favorite" aria-label="Favorite">
            ⭐
          </span>
        )}
        <div className="mv-card__hover">
          <button
            type="button"
            className="mv-card__action"
            onClick={(e) => {
              e.stopPropagation();
              props.onPlay(movie);
            }}
          >
            <Play size={14} /> Quick Play
          </button>
          <button
            type="button"
            className="mv-card__action"
            onClick={(e) => {
              e.stopPropagation();
              props.onToggleFavorite(movie);
            }}
          >
            <Heart size={14} fill={favorite ? "currentColor" : "none"} />
            {favorite ? "Remove from Favorites" : "Add to Favorites"}
          </button>
        </div>
      </div>
      <h3 className="mv-card__title" title={name}>
        {name}
      </h3>
    </article>
  );
}
