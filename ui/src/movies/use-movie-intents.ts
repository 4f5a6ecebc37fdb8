// What other views ask of the Movies view: a search, a movie's details, or
// a movie to play (from where it stopped). A movie not yet in the store is
// played once the whole catalogue has loaded.
import { useEffect, useState } from "react";
import { mayOpenNow } from "../frame/locked-content";
import { useNavigationIntent, type NavigationIntent } from "../frame/navigation/navigation-intent";
import { appStore } from "../state/app-store";
import { isFavoriteOfSource } from "../state/favorites";
import { entriesOfSource } from "../state/history";
import type { MovieRecord, Playlist } from "../state/types";
import { ALL_ID } from "../catalogue/catalogue-rules";

/** The movie with this id from the store, else rebuilt from a history entry or a favourite. */
export function findMovie(
  id: string,
  sources: {
    movies: readonly MovieRecord[];
    history: readonly Record<string, unknown>[];
    favorites?: readonly Record<string, unknown>[];
  },
): MovieRecord | null {
  const stored = sources.movies.find((m) => String(m.stream_id) === id);
  if (stored) return stored;
  const kept = [...sources.history, ...(sources.favorites ?? [])].find(
    (e) => e.type === "movie" && String(e.itemId) === id,
  );
  if (!kept) return null;
  return {
    id,
    stream_id: kept.itemId as string | number,
    name: String(kept.name ?? ""),
    stream_icon: kept.logo,
    container_extension: "mp4",
  };
}

export interface MovieIntentHandlers {
  playlist: Playlist | null;
  movies: MovieRecord[];
  openId: string | null;
  playingId: string | number | null;
  setSearch(text: string): void;
  select(category: string): void;
  open(movie: MovieRecord): void;
  play(movie: MovieRecord, resumeProgress?: number): void;
}

/** A movie another view asks for opens only while the parental lock lets it. */
const mayOpenMovie = (movie: MovieRecord) =>
  mayOpenNow({ type: "movie", category_id: movie.category_id, stream_id: movie.stream_id }, String(movie.name ?? ""));

export function useMovieIntents(h: MovieIntentHandlers): void {
  const [pending, setPending] = useState<NavigationIntent | null>(null);
  useNavigationIntent(setPending);

  const { movies, playlist, openId, playingId, setSearch, select, open, play } = h;
  useEffect(() => {
    if (!pending) return;
    // Only this source's entries: another source's item may share the id.
    const state = appStore.getState();
    const recentlyWatched = entriesOfSource(state.recentlyWatched, playlist?.id ?? null);
    const favorites = state.favorites.filter((f) => isFavoriteOfSource(f, playlist?.id));
    if (pending.searchQuery !== undefined) {
      setSearch(pending.searchQuery);
      select(ALL_ID);
    }
    if (pending.openMovieId !== undefined) {
      const id = String(pending.openMovieId);
      const movie = findMovie(id, { movies, history: recentlyWatched });
      if (movie && openId !== id && mayOpenMovie(movie)) open(movie);
    }
    if (pending.playMovieId !== undefined) {
      const id = String(pending.playMovieId);
      if (playingId === null || String(playingId) !== id) {
        const movie = findMovie(id, { movies, history: recentlyWatched, favorites });
        if (!movie) {
          // Not known anywhere yet: load the whole catalogue and try again when it is in.
          if (playlist?.type !== "xtream") setPending(null);
          else {
            select(ALL_ID);
            // Keep only the play request waiting (the rest has been acted on).
            const waiting = { playMovieId: pending.playMovieId, resumeProgress: pending.resumeProgress };
            if (Object.keys(pending).some((key) => !(key in waiting))) setPending(waiting);
          }
          return;
        }
        if (mayOpenMovie(movie)) play(movie, pending.resumeProgress);
      }
    }
    setPending(null);
  }, [pending, movies, playlist, openId, playingId, setSearch, select, open, play]);
}
