// Rules of the watch history.
import { LIST_CAP } from "./defaults";
import type { HistoryEntry, HistoryItem } from "./types";

/**
 * Whether an entry stands for this item of this source. Item ids are only
 * unique within a source; entries kept before sources were recorded match
 * any source.
 */
export function isEntryOf(
  entry: HistoryItem,
  type: string,
  itemId: string | number,
  playlistId: string | null | undefined,
): boolean {
  if (entry.type !== type || String(entry.itemId) !== String(itemId)) return false;
  return !entry.playlistId || !playlistId || entry.playlistId === playlistId;
}

/** The history entry of this item of this source. */
export function historyEntryOf(
  history: readonly HistoryEntry[],
  type: string,
  itemId: string | number,
  playlistId: string | null | undefined,
): HistoryEntry | undefined {
  return history.find((entry) => isEntryOf(entry, type, itemId, playlistId));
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
  const playlistId = item.playlistId as string | undefined;
  const index = history.findIndex(
    (entry) =>
      entry.type === item.type &&
      entry.itemId === item.itemId &&
      (entry.playlistId ?? undefined) === (playlistId ?? undefined),
  );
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
