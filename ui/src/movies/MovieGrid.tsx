// The poster grid: the shared virtualised card grid with movie cards.
import { memo, useCallback, useState } from "react";
import { Heart, Play, Star } from "lucide-react";
import { CardGrid } from "../catalogue/CardGrid";
import { ProxiedImage } from "../components/image/ProxiedImage";
import { decodeDisplayText } from "../frame/decode-display-text";
import type { MovieRecord } from "../state/types";
import { movieIdOf } from "../catalogue/catalogue-kinds";
import { cardRating } from "./catalogue-rules";

const CARD_WIDTH = 160;
const ROW_HEIGHT = 290;

export interface MovieGridProps {
  movies: MovieRecord[];
  /** The list's category and search: a new one starts at the top. */
  listKey: string;
  sourceColor?: string;
  favoriteIds: ReadonlySet<string>;
  onOpen(movie: MovieRecord): void;
  onPlay(movie: MovieRecord): void;
  onToggleFavorite(movie: MovieRecord): void;
}

export function MovieGrid({
  movies,
  listKey,
  sourceColor,
  favoriteIds,
  onOpen,
  onPlay,
  onToggleFavorite,
}: MovieGridProps) {
  const renderCard = useCallback(
    (movie: MovieRecord) => (
      <MovieCard
        movie={movie}
        favorite={favoriteIds.has(movieIdOf(movie))}
        sourceColor={sourceColor}
        onOpen={onOpen}
        onPlay={onPlay}
        onToggleFavorite={onToggleFavorite}
      />
    ),
    [favoriteIds, sourceColor, onOpen, onPlay, onToggleFavorite],
  );
  return (
    <CardGrid
      items={movies}
      listKey={listKey}
      keyOf={movieIdOf}
      renderCard={renderCard}
      cardWidth={CARD_WIDTH}
      rowHeight={ROW_HEIGHT}
      testId="movie-grid"
    />
  );
}

interface MovieCardProps {
  movie: MovieRecord;
  favorite: boolean;
  sourceColor?: string;
  onOpen(movie: MovieRecord): void;
  onPlay(movie: MovieRecord): void;
  onToggleFavorite(movie: MovieRecord): void;
}

/** Memoised: a keystroke that keeps a movie in the grid does not draw its card again. */
const MovieCard = memo(function MovieCard({ movie, favorite, ...props }: MovieCardProps) {
  const rating = cardRating(movie.rating);
  const name = decodeDisplayText(movie.name);
  // The actions shown over the poster (on hover, or with the focus inside it)
  // are made when first wanted: they are half of a card, and a fast scroll
  // would otherwise make them for every card passing by.
  const [actionsWanted, setActionsWanted] = useState(false);
  const wantActions = () => setActionsWanted(true);
  return (
    <article className="mv-card" onPointerEnter={wantActions} onFocus={wantActions}>
      {/* A click anywhere on the poster opens the details; the keyboard's way is the
          poster's own button (Enter or Space), whose click comes here too. The actions
          beside it are controls of their own, never inside it. */}
      <div className="mv-card__poster" onClick={() => props.onOpen(movie)}>
        <button type="button" className="ct-open mv-card__open" aria-label={name}>
          <ProxiedImage
            src={movie.stream_icon as string | undefined}
            alt=""
            loading="lazy"
            fallback={<span className="mv-card__fallback">🎬</span>}
          />
        </button>
        {props.sourceColor && <span className="mv-card__bar" style={{ background: props.sourceColor }} />}
        {rating && (
          <span className="ct-card__rating">
            <Star size={11} fill="currentColor" /> {rating}
          </span>
        )}
        {favorite && (
          <span className="ct-card__favorite" aria-label="Favorite">
            ⭐
          </span>
        )}
        {actionsWanted && (
          <MovieCardActions
            movie={movie}
            favorite={favorite}
            onPlay={props.onPlay}
            onToggleFavorite={props.onToggleFavorite}
          />
        )}
      </div>
      <h3 className="mv-card__title" title={name}>
        {name}
      </h3>
    </article>
  );
});

function MovieCardActions({
  movie,
  favorite,
  onPlay,
  onToggleFavorite,
}: Pick<MovieCardProps, "movie" | "favorite" | "onPlay" | "onToggleFavorite">) {
  return (
    <div className="mv-card__hover">
      <button
        type="button"
        className="mv-card__action"
        onClick={(e) => {
          e.stopPropagation();
          onPlay(movie);
        }}
      >
        <Play size={14} /> Quick Play
      </button>
      <button
        type="button"
        className="mv-card__action"
        onClick={(e) => {
          e.stopPropagation();
          onToggleFavorite(movie);
        }}
      >
        <Heart size={14} fill={favorite ? "currentColor" : "none"} />
        {favorite ? "Remove from Favorites" : "Add to Favorites"}
      </button>
    </div>
  );
}
