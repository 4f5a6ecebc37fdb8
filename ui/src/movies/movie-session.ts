// One movie played in mpv over the window: the launch with its start
// position, and the end (stopped here, or mpv closed) that records progress.
import type { MpvPosition } from "../data/mpv-positions";
import type { HistoryEntry, HistoryItem, MovieRecord } from "../state/types";
import { movieIdOf } from "./catalogue-rules";
import { overlayGeometry, positionOfPlayback, progressAtEnd, startPosition, type PlaybackMark } from "./watch-rules";

const TAG = "[Movies]";
/** mpv writes its last position when it quits: read it this long after the end. */
export const POSITION_SETTLE_MS = 500;
const EXIT_REPEAT_MS = 1000;

export interface MovieSessionDeps {
  inShell(): boolean;
  streamUrl(movie: MovieRecord): string;
  relayAddress(url: string): Promise<string>;
  windowFrame(): Promise<{ position: { x: number; y: number }; size: { width: number; height: number } }>;
  launch(options: Record<string, unknown>): Promise<unknown>;
  stop(): Promise<unknown>;
  positions(): Promise<MpvPosition[] | null>;
  history(): HistoryEntry[];
  record(item: HistoryItem): void;
  playerSettings(): { hardwareAcceleration: boolean; bufferSize: number };
  setNativePlaying(on: boolean): void;
  now(): number;
  sleep(ms: number): Promise<void>;
}

/** Where the movie plays: mpv, or the window's player at `address`. */
export type PlayOutcome = { kind: "native"; url: string } | { kind: "internal"; address: string; url: string };

export function createMovieSession(deps: MovieSessionDeps) {
  let current: { movie: MovieRecord; mark: PlaybackMark } | null = null;
  let lastExit = -Infinity;

  async function addressOf(url: string): Promise<string> {
    try {
      return await deps.relayAddress(url);
    } catch (error) {
      console.error("Failed to get proxy URL:", String(error));
      return url;
    }
  }

  return {
    get playing(): MovieRecord | null {
      return current?.movie ?? null;
    },

    async play(movie: MovieRecord, resumeProgress?: number): Promise<PlayOutcome | null> {
      if (movie.stream_id === undefined || movie.stream_id === null || movie.stream_id === "") return null;
      const url = deps.streamUrl(movie);
      const address = await addressOf(url);
      if (!deps.inShell()) return { kind: "internal", address, url };
      deps.setNativePlaying(true);
      try {
        const frame = await deps.windowFrame();
        const geometry = overlayGeometry(frame.position, frame.size);
        const start = startPosition(movieIdOf(movie), deps.history(), resumeProgress);
        const { hardwareAcceleration, bufferSize } = deps.playerSettings();
        current = { movie, mark: { url: address, launchedAt: deps.now() } };
        await deps.launch({
          url: address,
          title: String(movie.name ?? ""),
          ...geometry,
          preferredPlayer: "mpv",
          hardwareAcceleration,
          bufferSize,
          ...(start !== undefined ? { startPosition: start } : {}),
        });
        return { kind: "native", url };
      } catch (error) {
        console.error("Native player failed, falling back to internal:", String(error));
        current = null;
        deps.setNativePlaying(false);
        return { kind: "internal", address, url };
      }
    },

    /**
     * Ends the external playback: "stop" from the view, "exit" when mpv
     * closed. Records the position mpv last reported for this playback, or
     * the time since launch when it reported none.
     */
    async end(how: "stop" | "exit"): Promise<number | null> {
      if (how === "exit") {
        const now = deps.now();
        const repeated = now - lastExit < EXIT_REPEAT_MS;
        lastExit = now;
        if (repeated) return null;
      }
      const ended = current;
      current = null;
      deps.setNativePlaying(false);
      if (how === "stop") {
        await deps.stop().catch((error) => console.error("Failed to stop native player:", String(error)));
      }
      if (!ended) return null;
      const elapsed = (deps.now() - ended.mark.launchedAt) / 1000;
      await deps.sleep(POSITION_SETTLE_MS);
      const records = await deps.positions();
      const position = records ? positionOfPlayback(records, ended.mark) : null;
      const progress = progressAtEnd(position, elapsed);
      if (progress === null) {
        console.log(`${TAG} [Stop] Not recorded: ${Math.round(elapsed)}s since launch (need 30+)`);
        return null;
      }
      const { movie } = ended;
      deps.record({
        type: "movie",
        itemId: movie.stream_id,
        name: String(movie.name ?? ""),
        logo: (movie.stream_icon as string | undefined) ?? "",
        progress,
        // The history card fills its bar by it.
        ...(position?.duration && position.duration > 0 ? { duration: Math.round(position.duration) } : {}),
      });
      console.log(`${TAG} [Stop] ✅ Added to Continue Watching at ${progress}s`);
      return progress;
    },
  };
}

export type MovieSession = ReturnType<typeof createMovieSession>;
