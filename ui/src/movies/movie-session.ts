// One movie played in mpv over the window: the shared external session with
// the movie's address, start position and history entry.
import { createExternalSession, type ExternalSessionDeps, type PlayOutcome } from "../player/external-session";
import type { HistoryEntry, MovieRecord } from "../state/types";
import { movieIdOf } from "../catalogue/catalogue-kinds";
import { startPosition } from "./watch-rules";
import { withCategoryId } from "../state/content-access";

export interface MovieSessionDeps extends Omit<ExternalSessionDeps, "tag"> {
  streamUrl(movie: MovieRecord): string;
  history(): HistoryEntry[];
  /** The active source, whose history entry a movie resumes from. */
  playlistId?(): string | null;
}

export function createMovieSession(deps: MovieSessionDeps) {
  const session = createExternalSession<MovieRecord>({ ...deps, tag: "[Movies]" });
  return {
    get playing(): MovieRecord | null {
      return session.playing;
    },

    async play(movie: MovieRecord, resumeProgress?: number): Promise<PlayOutcome | null> {
      if (movie.stream_id === undefined || movie.stream_id === null || movie.stream_id === "") return null;
      if (session.playing) await session.end("stop");
      return session.play({
        item: movie,
        url: deps.streamUrl(movie),
        title: String(movie.name ?? ""),
        start: startPosition(movieIdOf(movie), deps.history(), resumeProgress, deps.playlistId?.()),
        historyItem: ({ seconds, duration }) => ({
          type: "movie",
          itemId: movie.stream_id,
          name: String(movie.name ?? ""),
          logo: (movie.stream_icon as string | undefined) ?? "",
          ...withCategoryId(movie.category_id),
          progress: seconds,
          // The history card fills its bar by it.
          ...(duration ? { duration } : {}),
        }),
      });
    },

    /** Ends the external playback; the seconds recorded, or null. */
    async end(how: "stop" | "exit"): Promise<number | null> {
      return (await session.end(how))?.seconds ?? null;
    },
  };
}

export type MovieSession = ReturnType<typeof createMovieSession>;
