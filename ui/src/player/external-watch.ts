// What a playback in the external player records when it ends, and where
// that player sits. Progress is the position mpv reported for this playback;
// the time since launch counts only when mpv reported nothing (a paused hour
// is not an hour watched).
import { isPlayedToEnd, isValidResumePosition, type MpvPosition } from "../data/mpv-positions";

export const MIN_RECORDED_SECONDS = 30;

/** A start position handed to mpv: none below 30 s. */
export function launchStart(position: unknown): number | undefined {
  return typeof position === "number" && position >= MIN_RECORDED_SECONDS ? position : undefined;
}

export interface PlaybackMark {
  /** The address mpv was given. */
  url: string;
  /** Milliseconds since the epoch. */
  launchedAt: number;
}

/**
 * The position record of this playback: the one for its address, else one
 * written since the launch (the file keeps other items' records too).
 */
export function positionOfPlayback(records: readonly MpvPosition[], mark: PlaybackMark): MpvPosition | null {
  const own = records.find((r) => r?.path === mark.url && typeof r.position === "number");
  if (own) return own;
  // The script writes whole seconds: a record of the launch second counts.
  const since = Math.floor(mark.launchedAt / 1000) * 1000;
  const recent = records
    .filter((r) => typeof r?.position === "number" && !r.path && Date.parse(r.timestamp) >= since)
    .sort((a, b) => Date.parse(b.timestamp) - Date.parse(a.timestamp));
  return recent[0] ?? null;
}

/** What an ended playback records: seconds, and whether mpv reported them (a resume point). */
export interface EndRecord {
  seconds: number;
  fromPlayer: boolean;
  /** The item's length as mpv reported it, when it did. */
  duration?: number;
  /** Played to its end: `seconds` is 0, so nothing is left to resume. */
  finished?: boolean;
}

/**
 * The record of an ended playback, or null for nothing. An item played to its
 * end records 0: its earlier progress must not offer to resume a finished film.
 */
export function recordAtEnd(position: MpvPosition | null, elapsedSeconds: number | null): EndRecord | null {
  if (position) {
    const duration = position.duration && position.duration > 0 ? { duration: Math.round(position.duration) } : {};
    if (isValidResumePosition(position))
      return { seconds: Math.round(position.position), fromPlayer: true, ...duration };
    return isPlayedToEnd(position) ? { seconds: 0, fromPlayer: true, finished: true, ...duration } : null;
  }
  if (elapsedSeconds === null || !(elapsedSeconds >= MIN_RECORDED_SECONDS)) return null;
  return { seconds: Math.round(elapsedSeconds), fromPlayer: false };
}

/** The player window: the application window below its top 60 pixels. */
export function overlayGeometry(position: { x: number; y: number }, size: { width: number; height: number }) {
  return {
    x: Math.round(position.x),
    y: Math.round(position.y + 60),
    width: Math.round(size.width),
    height: Math.round(size.height - 60),
  };
}
