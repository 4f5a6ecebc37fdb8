// Playing movies from the view: the shared on-demand playback with the
// movie's session, which resumes from this source's history entry.
import { sourceClient } from "../data/xtream/xtream-api";
import { useExternalPlayback, type InternalPlayback } from "../player/use-external-playback";
import { appStore } from "../state/app-store";
import { entriesOfSource } from "../state/history";
import type { MovieRecord } from "../state/types";
import { createMovieSession } from "./movie-session";

export type InternalMovie = InternalPlayback<MovieRecord>;

export function useMoviePlayback() {
  const playback = useExternalPlayback((shared) =>
    createMovieSession({
      ...shared,
      streamUrl: (m) =>
        sourceClient(appStore.getState().getActivePlaylist() ?? {}).buildVodStreamUrl(
          m.stream_id,
          String(m.container_extension || "mp4"),
        ),
      // Where a movie resumes: this source's entry only; another source's item may share its id.
      history: () => {
        const { recentlyWatched, activePlaylistId } = appStore.getState();
        return entriesOfSource(recentlyWatched, activePlaylistId);
      },
    }),
  );
  const { native, internal } = playback;
  return { ...playback, playingId: native?.item.stream_id ?? internal?.item.stream_id ?? null };
}
