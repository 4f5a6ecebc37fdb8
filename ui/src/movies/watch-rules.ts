// Where a movie starts and what its end records in the history. Progress is
// the position mpv reported for this playback; the time since launch counts
// only when mpv reported nothing (a paused hour is not an hour watched).
import { isValidResumePosition, type MpvPosition } from "../data/mpv-positions";
import type { HistoryEntry } from "../state/types";

export const MIN_RECORDED_SECONDS = 30;

/** The start position handed to mpv: the intent's, else the history's; none below 30 s. */
export function startPosition(
  movieId: string,
  history: readonly HistoryEntry[],
  resumeProgress?: number,
): number | undefined {
  const entry = history.find((e) => e.type === "movie" && String(e.itemId) === movieId);
  const position = resumeProgress ?? entry?.progress ?? 0;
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

/** Seconds to record when playback ends, or null for nothing. */
export function progressAtEnd(position: MpvPosition | null, elapsedSeconds: number | null): number | null {
  if (position) return isValidResumePosition(position) ? Math.round(position.position) : null;
  if (elapsedSeconds === null || !(elapsedSeconds >= MIN_RECORDED_SECONDS)) return null;
  return Math.round(elapsedSeconds);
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
