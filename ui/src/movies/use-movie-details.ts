// The details panel's content: the panel's VOD information and the OMDb
// record, asked for together and merged.
import { useCallback, useRef, useState } from "react";
import { OMDB_BASE_URL } from "../config/build-settings";
import { omdbCache } from "../data/cache/omdb-cache";
import { createOmdbClient } from "../data/omdb/omdb-client";
import { sourceClient } from "../data/xtream/xtream-api";
import { fetchText } from "../shell";
import { appStore } from "../state/app-store";
import type { MovieRecord, Playlist } from "../state/types";
import { imdbIdOf, mergeDetails, type MovieDetails } from "./details-rules";

const omdb = createOmdbClient({
  fetchText: (url) => fetchText(url),
  cache: omdbCache,
  baseUrl: OMDB_BASE_URL,
  apiKey: () => appStore.getState().settings.omdbApiKey ?? "",
  now: Date.now,
});

export interface DetailsState {
  movie: MovieRecord;
  loading: boolean;
  details: MovieDetails;
}

export function useMovieDetails(playlist: Playlist | null) {
  const [state, setState] = useState<DetailsState | null>(null);
  const token = useRef(0);

  const open = useCallback(
    async (movie: MovieRecord) => {
      const mine = ++token.current;
      setState({ movie, loading: true, details: mergeDetails(movie, null, null) });
      if (playlist?.type !== "xtream") {
        setState({ movie, loading: false, details: mergeDetails(movie, null, null) });
        return;
      }
      // Either answer alone still fills the panel.
      const [vodInfo, record] = await Promise.all([
        sourceClient(playlist)
          .getVodInfo(movie.stream_id)
          .catch((error: unknown) => {
            console.error("Failed to fetch movie details:", error instanceof Error ? error.message : String(error));
            return null;
          }),
        omdb.smartFetch({ imdbId: imdbIdOf(movie), title: String(movie.name ?? ""), type: "movie" }),
      ]);
      if (mine === token.current) setState({ movie, loading: false, details: mergeDetails(movie, vodInfo, record) });
    },
    [playlist],
  );

  const close = useCallback(() => {
    token.current++;
    setState(null);
  }, []);

  return { details: state, open, close };
}
