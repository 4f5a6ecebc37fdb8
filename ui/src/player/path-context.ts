// What a playback path (HLS engine, MPEG-TS engine, video element) gets from
// its session: the element, the settings, the session's timers and state,
// and the steps of the fallback chain.
import type { ChannelHttpOptions } from "./native-handover";
import type { PlaybackEngines } from "./engine-types";
import type { SessionState } from "./playback-session";
import type { SessionTimers } from "./session-timers";
import type { PlaybackStats } from "./statistics";

export interface PathContext {
  readonly video: HTMLVideoElement;
  readonly engines: PlaybackEngines;
  readonly userAgent: string;
  /** The user's "Default quality": the level an HLS stream starts at. */
  readonly startQuality?: string;
  readonly inShell: boolean;
  readonly channelHttp?: ChannelHttpOptions;
  readonly timers: SessionTimers;
  now(): number;
  /** True while the session holds its element and has not been disposed. */
  live(): boolean;
  /** A callback that does nothing once the session no longer holds its element. */
  guard<A extends unknown[]>(run: (...args: A) => void): (...args: A) => void;
  state(): SessionState;
  update(changes: Partial<SessionState>): void;
  /** The error state; the view hears of it when there is a reason to give. */
  fail(message: string, reason: string | null): void;
  /** The stream is ready: the user's volume applies. */
  applyVolume(): void;
  /** Starts playing when the view or the user asked for it. */
  playIfAsked(): void;
  /** Starts playing (a retry of the element). */
  play(): void;
  /** The last step of the chain: the video element plays the address itself. */
  fallBackToElement(address: string): void;
}

/** One path's engine: started once, destroyed once, measured every second. */
export interface PathController {
  start(): void;
  destroy(): void;
  /** The path's own statistics fields and frame rate; null once its engine is gone. */
  statistics(): { fields: Partial<PlaybackStats>; fps?: number } | null;
}
