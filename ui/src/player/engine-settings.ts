// Fixed settings of the two streaming engines.
import { FALLBACK_USER_AGENT } from "./messages";

export function hlsEngineSettings(userAgent: string) {
  const agent = userAgent || FALLBACK_USER_AGENT;
  return {
    enableWorker: true,
    lowLatencyMode: false,
    backBufferLength: 90,
    maxBufferLength: 30,
    maxMaxBufferLength: 60,
    maxBufferSize: 60_000_000,
    maxBufferHole: 0.5,
    highBufferWatchdogPeriod: 3,
    nudgeMaxRetry: 10,
    manifestLoadingTimeOut: 20_000,
    levelLoadingTimeOut: 20_000,
    fragLoadingTimeOut: 20_000,
    manifestLoadingMaxRetry: 6,
    levelLoadingMaxRetry: 6,
    fragLoadingMaxRetry: 10,
    manifestLoadingRetryDelay: 1000,
    levelLoadingRetryDelay: 1000,
    fragLoadingRetryDelay: 1000,
    enableCEA708Captions: true,
    enableWebVTT: true,
    // Used only when the engine makes its own requests (outside the shell).
    xhrSetup(xhr: XMLHttpRequest) {
      try {
        xhr.setRequestHeader("User-Agent", agent);
      } catch {
        // Some web views refuse to set this header; the request goes on without it.
      }
    },
  };
}

export type HlsEngineSettings = ReturnType<typeof hlsEngineSettings>;

/** Every MPEG-TS address is played as live, on-demand files included. */
export function mpegtsMediaSource(url: string) {
  return { type: "mse", isLive: true, url };
}

export const MPEGTS_ENGINE_SETTINGS = {
  enableWorker: false,
  enableStashBuffer: true,
  stashInitialSize: 384,
  autoCleanupSourceBuffer: true,
  seekType: "range",
  seekParamStart: "start",
  liveBufferLatencyChasing: false,
  fixAudioTimestampGap: false,
} as const;
