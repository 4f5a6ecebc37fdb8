// Rules of the watch history.
import { LIST_CAP } from "./defaults";
import type { HistoryEntry, HistoryItem } from "./types";

/**
 * True when the entry stands for this item of this source. Item ids are only
 * unique within a source; an entry kept before entries carried their source,
 * or an item asked for without one, matches the item of any source.
 */
export function isEntryOf(entry: HistoryEntry, item: Pick<HistoryItem, "type" | "itemId" | "playlistId">): boolean {
  if (entry.type !== item.type || String(entry.itemId) !== String(item.itemId)) return false;
  return !entry.playlistId || !item.playlistId || entry.playlistId === item.playlistId;
}

/** The entries of one source (and those kept before entries carried a source). */
export function entriesOfSource(history: readonly HistoryEntry[], playlistId: string | null): HistoryEntry[] {
  return history.filter((entry) => !entry.playlistId || entry.playlistId === playlistId);
}

/** The history entry of this item of this source. */
export function historyEntryOf(
  history: readonly HistoryEntry[],
  type: HistoryItem["type"],
  itemId: string | number,
  playlistId: string | null | undefined,
): HistoryEntry | undefined {
  return history.find((entry) => isEntryOf(entry, { type, itemId, playlistId: playlistId ?? undefined }));
}

/**
 * Re-watching updates the entry in place; a new item goes first, the list is
 * capped. The same id in another source is another item.
 */
export function recordWatched(
  history: HistoryEntry[],
  item: HistoryItem,
  now: Date,
  makeId: () => string,
): HistoryEntry[] {
  const watchedAt = now.toISOString();
  const index = history.findIndex((entry) => isEntryOf(entry, item));
  if (index >= 0) {
    const updated = history.slice();
    updated[index] = { ...history[index], ...item, id: history[index].id, watchedAt };
    return updated;
  }
  return [{ ...item, id: makeId(), watchedAt }, ...history].slice(0, LIST_CAP);
}

/** Keeps entries watched on or after the same clock time 30 calendar days ago. */
export function withinLastThirtyDays(history: HistoryEntry[], now: Date): HistoryEntry[] {
  const cutoff = new Date(now.getTime());
  cutoff.setDate(cutoff.getDate() - 30);
  const limit = cutoff.getTime();
  return history.filter((entry) => {
    const watched = Date.parse(entry.watchedAt);
    return !Number.isNaN(watched) && watched >= limit;
  });
}
