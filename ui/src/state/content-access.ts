// Whether the parental lock lets an item be shown or played now. One rule for
// every list (favourites, history, the dashboard's rows, search results) and
// every way content is opened (a navigation intent, a restored Multi-view
// slot, a channel picked in Live TV): an item of a locked category stays out
// of sight and does not play until the PIN unlocks the lock.
import type { ChannelRecord, ContentKind, MovieRecord, SeriesRecord } from "./types";

/** What the rule reads of the store. */
export interface AccessState {
  isParentalLocked: boolean;
  lockedCategories: readonly string[];
  activePlaylistId: string | null;
  channels: readonly ChannelRecord[];
  movies: readonly MovieRecord[];
  series: readonly SeriesRecord[];
}

/**
 * Something shown or opened: a list row, a favourite, a history entry, a
 * slot's channel or an intent's record. Its category is read from the
 * fields records carry (`categoryId` of library records, a panel's
 * `category_id`, an M3U `group` title or a slot's category id); a record that
 * names none (kept before records carried it) is looked up in the active
 * source's lists by its id.
 */
export interface AccessSubject {
  type?: ContentKind;
  playlistId?: string;
  categoryId?: unknown;
  category_id?: unknown;
  group?: unknown;
  itemId?: unknown;
  streamId?: unknown;
  stream_id?: unknown;
  series_id?: unknown;
  id?: unknown;
}

const keyText = (value: unknown): string =>
  typeof value === "string" || typeof value === "number" ? String(value) : "";

// Store lists are never changed in place (each change is a new array), so an index stays true for its list.
const categoryIndexes = new WeakMap<readonly object[], Map<string, string>>();

function categoryIndex(list: readonly Record<string, unknown>[], idFields: readonly string[]): Map<string, string> {
  let index = categoryIndexes.get(list);
  if (!index) {
    index = new Map();
    for (const record of list) {
      const category = keyText(record.category_id);
      if (!category) continue;
      for (const field of idFields) {
        const id = keyText(record[field]);
        if (id && !index.has(id)) index.set(id, category);
      }
    }
    categoryIndexes.set(list, index);
  }
  return index;
}

/** The item's category as the active source's own lists hold it. */
function storedCategory(item: AccessSubject, state: AccessState): string {
  if (item.playlistId && item.playlistId !== state.activePlaylistId) return "";
  const ids = [item.itemId, item.streamId, item.stream_id, item.series_id, item.id].map(keyText).filter(Boolean);
  const kind = item.type ?? "channel";
  const index =
    kind === "movie"
      ? categoryIndex(state.movies, ["stream_id", "id"])
      : kind === "series"
        ? categoryIndex(state.series, ["series_id", "id"])
        : categoryIndex(state.channels, ["stream_id", "id"]);
  for (const id of ids) {
    const category = index.get(id);
    if (category) return category;
  }
  return "";
}

/** True when the lock is on and the item's category is locked. */
export function isLockedAway(item: AccessSubject, state: AccessState): boolean {
  if (!state.isParentalLocked || state.lockedCategories.length === 0) return false;
  const locked = (key: string) => key !== "" && state.lockedCategories.includes(key);
  if ([item.categoryId, item.category_id, item.group].some((value) => locked(keyText(value)))) return true;
  return locked(storedCategory(item, state));
}

/** The `categoryId` a library record keeps, present only when the item names its category. */
export function withCategoryId(categoryId: unknown): { categoryId?: string } {
  const id = keyText(categoryId);
  return id ? { categoryId: id } : {};
}

/** May the item be shown or played now? */
export const mayOpen = (item: AccessSubject, state: AccessState): boolean => !isLockedAway(item, state);
