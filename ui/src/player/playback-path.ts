// Which of the three playback paths plays a stream.
import type { StreamClass } from "./stream-kind";

export type PlaybackPath = "hls" | "mpegts" | "video";

export function choosePlaybackPath(stream: StreamClass, mpegtsSupported: boolean): PlaybackPath {
  if (stream.isLocalFile) return "video";
  if (stream.kind === "hls") return "hls";
  if (stream.kind === "ts" && mpegtsSupported) return "mpegts";
  return "video";
}
