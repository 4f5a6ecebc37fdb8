// What the video element path does with a media error.
import { ERROR_REASONS, MESSAGES } from "./messages";

export const VIDEO_RETRY_LIMIT = 2;
export const VIDEO_RETRY_DELAY_MS = 1000;

export const MEDIA_ERR_NETWORK = 2;
const MEDIA_ERR_DECODE = 3;
const MEDIA_ERR_SRC_NOT_SUPPORTED = 4;

export type VideoErrorDecision =
  { action: "retry" } | { action: "fail"; message: string; reason: string } | { action: "ignore" };

export function decideVideoError(code: number | undefined, retryCount: number): VideoErrorDecision {
  const network = code === MEDIA_ERR_NETWORK;
  const format = code === MEDIA_ERR_DECODE || code === MEDIA_ERR_SRC_NOT_SUPPORTED;
  if (!network && !format) return { action: "ignore" };
  if (retryCount < VIDEO_RETRY_LIMIT) return { action: "retry" };
  return network
    ? { action: "fail", message: MESSAGES.connectionFailed, reason: ERROR_REASONS.network }
    : { action: "fail", message: MESSAGES.needsNativePlayer, reason: ERROR_REASONS.codec };
}
