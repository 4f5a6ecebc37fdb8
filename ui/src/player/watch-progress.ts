// Resume offers and progress writes of on-demand items played in the window.
// Progress is kept in seconds, the unit every other part of the history uses.
import type { HistoryEntry } from "../state/types";

export const PROGRESS_WRITE_MS = 10_000;
const RESUME_MIN_SECONDS = 30;
const FINISHED_SHARE = 0.95;

export interface HistoryKey {
  type: string;
  itemId: string | number;
}

/** The history entry the views wrote for this item (ids compared as text). */
export function findHistoryEntry(history: HistoryEntry[], key: HistoryKey): HistoryEntry | undefined {
  return history.find((entry) => entry.type === key.type && String(entry.itemId) === String(key.itemId));
}

/** Seconds to offer resuming from, or null. */
export function resumeOffer(entry: HistoryEntry | undefined, durationSeconds: number): number | null {
  const position = entry?.resumePosition ?? entry?.progress;
  if (typeof position !== "number" || !(position > RESUME_MIN_SECONDS)) return null;
  if (Number.isFinite(durationSeconds) && durationSeconds > 0 && position >= durationSeconds * FINISHED_SHARE) {
    return null;
  }
  return position;
}

/**
 * Seconds to record, or null for live streams, unknown lengths and a position
 * not yet started; a finished item records 0, so nothing is left to resume.
 */
export function progressToRecord(positionSeconds: number, durationSeconds: number): number | null {
  if (!Number.isFinite(durationSeconds) || durationSeconds <= 0) return null;
  if (positionSeconds >= durationSeconds * FINISHED_SHARE) return 0;
  if (!(positionSeconds > 0)) return null;
  return Math.round(positionSeconds);
}
