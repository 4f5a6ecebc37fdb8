// The app settings the player reads, as one plain record.
import type { Settings } from "../state/types";

export type PlayerSettings = Pick<
  Settings,
  | "defaultPlayer"
  | "hardwareAcceleration"
  | "defaultQuality"
  | "bufferSize"
  | "aspectRatio"
  | "mpvExtraArgs"
  | "userAgent"
  | "volumeOnStart"
  | "useStreamCaching"
>;

export type VideoFit = "contain" | "cover" | "fill";

export function videoFitOf(aspectRatio: string | undefined): VideoFit {
  return aspectRatio === "cover" || aspectRatio === "fill" ? aspectRatio : "contain";
}

/** The aspect button flips between fit and zoom; from stretch it goes back to fit. */
export function nextVideoFit(fit: VideoFit): VideoFit {
  return fit === "contain" ? "cover" : "contain";
}

export function startVolume(settings: Pick<PlayerSettings, "volumeOnStart">): number {
  const percent = Number(settings.volumeOnStart);
  if (!Number.isFinite(percent)) return 1;
  return Math.min(1, Math.max(0, percent / 100));
}
