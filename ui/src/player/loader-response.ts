// How the HLS loader asks for and reads one answer, and when it asks again.
import type { LoaderResponse, RetryConfig } from "hls.js";

/** Playlists and subtitles are text; segments and keys are bytes. */
export function isTextRequest(url: string, responseType: string | undefined): boolean {
  return url.includes("m3u8") || url.includes("vtt") || responseType === "text";
}

/** The fetch command's answer (raw bytes or an array of byte values) as one buffer. */
export function toArrayBuffer(answer: unknown): ArrayBuffer {
  if (answer instanceof Uint8Array) {
    return answer.buffer.slice(answer.byteOffset, answer.byteOffset + answer.byteLength) as ArrayBuffer;
  }
  if (answer instanceof ArrayBuffer) return answer;
  if (Array.isArray(answer)) return Uint8Array.from(answer as number[]).buffer;
  throw new Error("Unexpected answer to a byte request");
}

export function decodeUtf8(answer: unknown): string {
  return new TextDecoder("utf-8").decode(toArrayBuffer(answer));
}

export function answerSize(data: string | ArrayBuffer): number {
  return typeof data === "string" ? data.length : data.byteLength;
}

export function errorText(error: unknown): string {
  if (typeof error === "string") return error || "Unknown error";
  if (error instanceof Error) return error.message || "Unknown error";
  return "Unknown error";
}

export interface LoadFailure {
  /** The HTTP status the upstream answered, or 0 when there was no answer. */
  code: number;
  text: string;
  /** The core gave up waiting (its time limit, or a transfer that stopped moving). */
  timedOut: boolean;
}

/** Reads the core's failure text: "HTTP error: 404 Not Found for URL: …", "Request failed: … timed out …". */
export function loadFailureOf(error: unknown): LoadFailure {
  const text = errorText(error);
  const status = /^HTTP error: (\d{3})\b/.exec(text);
  return {
    code: status ? Number(status[1]) : 0,
    text,
    timedOut: !status && /timed out|timeout was reached|too slow/i.test(text),
  };
}

/** The rule hls.js's own loaders follow: no retry of a 4xx, nor of a failure while online, unless the settings say otherwise. */
export function shouldRetryLoad(
  retry: RetryConfig | null | undefined,
  retryCount: number,
  timedOut: boolean,
  response?: LoaderResponse,
): boolean {
  if (!retry) return false;
  const code = response?.code;
  const retryableStatus = code === 0 ? navigator.onLine === false : code !== undefined && (code < 400 || code > 499);
  const plain = retryCount < retry.maxNumRetry && (timedOut || retryableStatus);
  return retry.shouldRetry ? retry.shouldRetry(retry, retryCount, timedOut, response, plain) : plain;
}

export function loadRetryDelay(retry: RetryConfig, retryCount: number): number {
  const factor = retry.backoff === "linear" ? 1 : 2 ** retryCount;
  return Math.min(factor * retry.retryDelayMs, retry.maxRetryDelayMs);
}
