// Texts the player shows or reports to its view.
export const MESSAGES = {
  hlsFailed: "Stream playback failed. Please try native player.",
  needsNativePlayer: 'This stream requires a native player. Click "Open in Native Player" below.',
  connectionFailed: "Connection failed after multiple attempts.",
  nativeLaunchFailed: "Failed to launch native player. Please check if MPV is installed.",
  stuck: "Playback seems stuck",
  noAddress: "No stream address to play.",
} as const;

/** Reasons given to the view's error callback. */
export const ERROR_REASONS = {
  codec: "Unsupported video codec",
  network: "Stream unavailable - network error",
  hls: "HLS playback failed",
} as const;

export const FALLBACK_USER_AGENT = "Wink/1.31.1";
