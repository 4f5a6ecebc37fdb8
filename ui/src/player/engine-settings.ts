// Fixed settings of the two streaming engines.
import type { RetryConfig } from "hls.js";
import { FALLBACK_USER_AGENT } from "./messages";

/** Every failed or timed-out load is retried up to the limit, each retry a fixed delay after the failure. */
export const LOAD_RETRY_DELAY_MS = 1000;

// hls.js gives up at once on a 4xx answer (and on a failure while the
// browser is online). IPTV panels answer 403/404 for a moment when a
// channel starts or a connection slot is busy, so every failure is retried
// as configured.
function retryEveryFailure(config: RetryConfig | null | undefined, retryCount: number): boolean {
  return retryCount < (config?.maxNumRetry ?? 0);
}

function loadPolicy(timeoutMs: number, maxRetry: number) {
  const retry: RetryConfig = {
    maxNumRetry: maxRetry,
    retryDelayMs: LOAD_RETRY_DELAY_MS,
    maxRetryDelayMs: LOAD_RETRY_DELAY_MS,
    backoff: "linear",
    shouldRetry: retryEveryFailure,
  };
  return {
    default: { maxTimeToFirstByteMs: timeoutMs, maxLoadTimeMs: timeoutMs, timeoutRetry: retry, errorRetry: retry },
  };
}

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
    // Time limit per request, retries and their delay: manifest, media playlists, segments.
    manifestLoadPolicy: loadPolicy(20_000, 6),
    playlistLoadPolicy: loadPolicy(20_000, 6),
    fragLoadPolicy: loadPolicy(20_000, 10),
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
