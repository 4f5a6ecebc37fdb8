// One item played in the external player over the window: the launch with
// its start position, and the end (stopped here, or the player closed) that
// records where it stood. The views say what to play and what to record.
import type { MpvPosition } from "../data/mpv-positions";
import type { HistoryItem } from "../state/types";
import { overlayGeometry, positionOfPlayback, recordAtEnd, type EndRecord, type PlaybackMark } from "./external-watch";

/** The player writes its last position when it quits: read it this long after the end. */
export const POSITION_SETTLE_MS = 500;
const EXIT_REPEAT_MS = 1000;

export interface ExternalSessionDeps {
  /** The view's log tag, "[Movies]". */
  tag: string;
  inShell(): boolean;
  relayAddress(url: string): Promise<string>;
  windowFrame(): Promise<{ position: { x: number; y: number }; size: { width: number; height: number } }>;
  launch(options: Record<string, unknown>): Promise<unknown>;
  stop(): Promise<unknown>;
  positions(): Promise<MpvPosition[] | null>;
  record(item: HistoryItem): void;
  playerSettings(): { hardwareAcceleration: boolean; bufferSize: number };
  setNativePlaying(on: boolean): void;
  now(): number;
  sleep(ms: number): Promise<void>;
}

export interface ExternalRequest<T> {
  item: T;
  /** The upstream address; the relay's is handed to the player. */
  url: string;
  title: string;
  /** Seconds; omitted below 30. */
  start?: number;
  /** The history entry an end records, or null for none. */
  historyItem(end: EndRecord): HistoryItem | null;
}

/** Where the item plays: the external player, or the window's player at `address`. */
export type PlayOutcome = { kind: "native"; url: string } | { kind: "internal"; address: string; url: string };

export function createExternalSession<T>(deps: ExternalSessionDeps) {
  let current: { request: ExternalRequest<T>; mark: PlaybackMark } | null = null;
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
    get playing(): T | null {
      return current?.request.item ?? null;
    },

    async play(request: ExternalRequest<T>): Promise<PlayOutcome> {
      const { url } = request;
      const address = await addressOf(url);
      if (!deps.inShell()) return { kind: "internal", address, url };
      deps.setNativePlaying(true);
      try {
        const frame = await deps.windowFrame();
        const geometry = overlayGeometry(frame.position, frame.size);
        const { hardwareAcceleration, bufferSize } = deps.playerSettings();
        current = { request, mark: { url: address, launchedAt: deps.now() } };
        await deps.launch({
          url: address,
          title: request.title,
          ...geometry,
          preferredPlayer: "mpv",
          hardwareAcceleration,
          bufferSize,
          ...(request.start !== undefined ? { startPosition: request.start } : {}),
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
     * Ends the external playback: "stop" from the view, "exit" when the
     * player closed (a second exit within a second is the same one). Records
     * the position mpv last reported for this playback, or the time since
     * launch when it reported none.
     */
    async end(how: "stop" | "exit"): Promise<EndRecord | null> {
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
      const end = recordAtEnd(position, elapsed);
      const item = end ? ended.request.historyItem(end) : null;
      if (!end || !item) {
        console.log(`${deps.tag} [Stop] Not recorded: ${Math.round(elapsed)}s since launch (need 30+)`);
        return null;
      }
      deps.record(item);
      if (end.finished) console.log(`${deps.tag} [Stop] ✅ Watched to the end: nothing left to resume`);
      else console.log(`${deps.tag} [Stop] ✅ Added to Continue Watching at ${end.seconds}s`);
      return end;
    },
  };
}

export type ExternalSession<T> = ReturnType<typeof createExternalSession<T>>;
