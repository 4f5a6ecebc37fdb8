// What the dashboard reads besides the store: the source's movies and series
// from the channel cache (the store holds them only once their view was
// opened), and this week's trending titles from TMDB.
import { useEffect, useState } from "react";
import { TMDB_API_BASE, TMDB_IMAGE_BASE } from "../config/build-settings";
import { channelCache } from "../data/cache/channel-cache";
import { createTmdbClient, type TrendingEntry } from "../data/tmdb/tmdb-client";
import { fetchText } from "../shell";
import { appStore, useAppStore } from "../state/app-store";

export const tmdb = createTmdbClient({
  fetchText: (url) => fetchText(url),
  apiBase: TMDB_API_BASE,
  imageBase: TMDB_IMAGE_BASE,
  apiKey: () => appStore.getState().settings.tmdbApiKey ?? "",
});

/** Loads the active source's series (and its movies, when the store has none) from the channel cache. */
export function useSourceCatalogue(playlistId: string | null): void {
  useEffect(() => {
    if (!playlistId) return;
    let current = true;
    const stillActive = () => current && appStore.getState().activePlaylistId === playlistId;
    channelCache
      .loadSeries(playlistId)
      .then((series) => {
        if (stillActive() && series && series.length > 0) appStore.getState().setSeries(series);
      })
      .catch((failure) => console.error("[Dashboard] Failed to load series from cache:", failure));
    if (appStore.getState().movies.length === 0) {
      channelCache
        .loadMovies(playlistId)
        .then((movies) => {
          if (stillActive() && movies && movies.length > 0 && appStore.getState().movies.length === 0) {
            appStore.getState().setMovies(movies);
          }
        })
        .catch((failure) => console.error("[Dashboard] Failed to load movies from cache:", failure));
    }
    return () => {
      current = false;
    };
  }, [playlistId]);
}

/** Trending movies and shows, asked again when the source or its catalogue's size changes. */
export function useTrending(playlistId: string | null, movieCount: number, seriesCount: number) {
  const key = useAppStore((s) => s.settings.tmdbApiKey ?? "");
  const [trending, setTrending] = useState<{ movies: TrendingEntry[]; shows: TrendingEntry[] }>({
    movies: [],
    shows: [],
  });
  useEffect(() => {
    if (!playlistId || !key.trim()) {
      setTrending({ movies: [], shows: [] });
      return;
    }
    let current = true;
    Promise.all([tmdb.trendingMovies(), tmdb.trendingShows()])
      .then(([movies, shows]) => current && setTrending({ movies: movies.slice(0, 10), shows: shows.slice(0, 10) }))
      .catch((failure) => console.error("[Dashboard] Failed to load trending:", failure));
    return () => {
      current = false;
    };
  }, [playlistId, movieCount, seriesCount, key]);
  return trending;
}
