// The operations the player uses of its two streaming engines. The real
// adapters live in engines.ts; tests give fakes.
import type { HlsEngineSettings } from "./engine-settings";
import type { ChannelHttpOptions } from "./native-handover";
import type { LevelInfo } from "./statistics";
import type { TrackInfo } from "./track-names";

export type HlsErrorType = "network" | "media" | "other";

export interface HlsEngineEvents {
  manifestParsed(levels: LevelInfo[]): void;
  subtitleTracksUpdated(tracks: TrackInfo[]): void;
  audioTracksUpdated(tracks: TrackInfo[]): void;
  fragmentLoaded(bytes: number): void;
  error(type: HlsErrorType, details: string, fatal: boolean): void;
}

export interface HlsEngine {
  /** Loads the address, then attaches the element. */
  load(address: string, video: HTMLVideoElement): void;
  startLoad(): void;
  recoverMediaError(): void;
  destroy(): void;
  levels(): LevelInfo[];
  currentLevel(): number;
  /** Switches at once (the user's choice). */
  setCurrentLevel(index: number): void;
  /** Switches from the next fragment on (automatic quality). */
  setNextLevel(index: number): void;
  subtitleTracks(): TrackInfo[];
  setSubtitleTrack(index: number): void;
  audioTracks(): TrackInfo[];
  audioTrack(): number;
  setAudioTrack(index: number): void;
  bandwidthEstimate(): number;
}

export interface MpegtsEngineEvents {
  error(type: string, details: string): void;
  metadataArrived(): void;
  /** The stream's media description is parsed: the engine is getting somewhere. */
  mediaInfo?(): void;
}

export interface MpegtsStatistics {
  decodedFrames?: number;
  droppedFrames?: number;
  speed?: number; // kilobytes per second
  fps?: number;
}

export interface MpegtsEngine {
  attachAndLoad(video: HTMLVideoElement): void;
  statistics(): MpegtsStatistics;
  destroy(): void;
}

export interface PlaybackEngines {
  hlsSupported(): boolean;
  /** `http`: the channel's own request headers, for the core's fetches. */
  createHls(
    settings: HlsEngineSettings,
    throughCore: boolean,
    events: HlsEngineEvents,
    http?: ChannelHttpOptions,
  ): HlsEngine;
  mpegtsSupported(): boolean;
  createMpegts(address: string, events: MpegtsEngineEvents): MpegtsEngine;
}
