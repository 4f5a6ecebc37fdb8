// What a catalogue view (movies, series) shows: the selected category's
// items, searched and sorted, drawn a page at a time; when a category must
// be fetched; and the sort the user chose, remembered per view.
import { favoritesOfSource } from "../state/favorites";
import type { Favorite } from "../state/types";

export const ALL_ID = "all";
export const FAVORITES_ID = "favorites";

export type SortOrder = "asc" | "desc";

/** The local-storage keys a view remembers its sort under. */
export interface SortKeys {
  sortBy: string;
  order: string;
}

function safeRead(storage: Pick<Storage, "getItem">, key: string): string | null {
  try {
    return storage.getItem(key);
  } catch {
    return null;
  }
}

/** The remembered sort, "default" when none or not one of `labels`. */
export function readSort<S extends string>(
  storage: Pick<Storage, "getItem">,
  keys: SortKeys,
  labels: Record<S, string>,
): S | "default" {
  const stored = safeRead(storage, keys.sortBy);
  return stored && stored in labels ? (stored as S) : "default";
}

export function readOrder(storage: Pick<Storage, "getItem">, keys: SortKeys): SortOrder {
  return safeRead(storage, keys.order) === "asc" ? "asc" : "desc";
}

export function writeSort(storage: Pick<Storage, "setItem">, keys: SortKeys, sortBy: string, order: SortOrder): void {
  try {
    storage.setItem(keys.sortBy, sortBy);
    storage.setItem(keys.order, order);
  } catch {
    // Storage unavailable: the choice lasts for this run only.
  }
}

export const numberOr0 = (value: unknown): number => {
  const n = typeof value === "number" ? value : Number.parseFloat(String(value ?? ""));
  return Number.isFinite(n) ? n : 0;
};

// Lower-cased names per record, made once: search and the name sort read
// them on every keystroke of a catalogue of tens of thousands.
const lowerNames = new WeakMap<object, string>();
export function lowerName(item: Record<string, unknown>): string {
  let name = lowerNames.get(item);
  if (name === undefined) {
    name = String(item.name ?? "").toLowerCase();
    lowerNames.set(item, name);
  }
  return name;
}

const WARM_SLICE = 2000;

/**
 * Makes the lower-cased names of a list a slice at a time between the page's
 * other work, so that the first search keystroke does not make 50,000 of
 * them at once. Stops when `stillWanted` turns false (another list came).
 */
export async function warmLowerNames(
  items: readonly Record<string, unknown>[],
  stillWanted: () => boolean,
  pause: () => Promise<void>,
): Promise<void> {
  for (let from = 0; from < items.length; from += WARM_SLICE) {
    if (!stillWanted()) return;
    const to = Math.min(items.length, from + WARM_SLICE);
    for (let i = from; i < to; i += 1) lowerName(items[i]);
    await pause();
  }
}

export interface ShownInput<T> {
  items: readonly T[];
  category: string;
  search: string;
  /** "default" keeps the store's order. */
  sortBy: string;
  order: SortOrder;
  favoriteIds: ReadonlySet<string>;
  /** The id the favourites keep. */
  idOf(item: T): string;
  sortKey(item: T, sortBy: string): string | number;
}

/** The selected category's items in the chosen order, before any search. */
export function orderedItems<T extends Record<string, unknown>>(input: Omit<ShownInput<T>, "search">): T[] {
  const { items, category, sortBy, order, favoriteIds, idOf } = input;
  let list: T[];
  if (category === FAVORITES_ID) list = items.filter((item) => favoriteIds.has(idOf(item)));
  else if (category === ALL_ID) list = items.slice();
  else list = items.filter((item) => String(item.category_id ?? "") === category);
  if (sortBy === "default") return list;

  // Keys computed once: a catalogue of tens of thousands sorts in one go.
  const keyed = list.map((item, index) => ({ item, index, key: input.sortKey(item, sortBy) }));
  const sign = order === "asc" ? 1 : -1;
  keyed.sort((a, b) => {
    if (a.key < b.key) return -sign;
    if (a.key > b.key) return sign;
    return a.index - b.index;
  });
  return keyed.map((k) => k.item);
}

// The lower-cased names of an ordered list, in its order, made on its first
// search: a loop over plain strings is several times quicker than a lookup
// per item, and a keystroke scans the whole list. Lists are never changed
// once made (each new order is a new array), so its names stay true.
const namesOfList = new WeakMap<readonly object[], string[]>();

/**
 * The items whose name holds the search, in the order given. Searching an
 * ordered list gives what sorting the found items would (the order is
 * stable), so a keystroke filters and never sorts.
 */
export function searchedItems<T extends Record<string, unknown>>(list: T[], search: string): T[] {
  const needle = search.trim().toLowerCase();
  if (!needle) return list;
  let names = namesOfList.get(list);
  if (!names) {
    names = list.map(lowerName);
    namesOfList.set(list, names);
  }
  const found: T[] = [];
  for (let i = 0; i < list.length; i += 1) if (names[i].includes(needle)) found.push(list[i]);
  return found;
}

/** Item ids (as text) of the source's favourites of one kind: the star, the "Favorites" category and its count. */
export function favoriteIdsOf(
  favorites: readonly Favorite[],
  type: string,
  playlistId: string | null | undefined,
): Set<string> {
  return new Set(favoritesOfSource(favorites, type, playlistId).map((f) => String(f.itemId)));
}

export const FIRST_DRAWN = 100;
export const DRAWN_STEP = 50;
export const NEAR_BOTTOM_PX = 1000;

/** How many cards to draw after a scroll: 50 more within 1000 px of the bottom, never past the list. */
export function drawnAfterScroll(
  drawn: number,
  total: number,
  scroll: { top: number; height: number; viewport: number },
): number {
  if (drawn >= total) return total;
  const remaining = scroll.height - scroll.top - scroll.viewport;
  return remaining <= NEAR_BOTTOM_PX ? Math.min(total, drawn + DRAWN_STEP) : drawn;
}

/** A category needs fetching unless the store covers it (favourites never do). */
export function needsLoad(category: string, items: readonly Record<string, unknown>[]): boolean {
  if (category === FAVORITES_ID) return false;
  if (category === ALL_ID) return items.length === 0;
  return !items.some((item) => String(item.category_id ?? "") === category);
}

/** A category's items merged into the store's by id: in place when known, appended when new. */
export function mergeById<T>(current: readonly T[], loaded: readonly T[], idOf: (item: T) => string): T[] {
  const at = new Map<string, number>();
  current.forEach((item, i) => at.set(idOf(item), i));
  const merged = current.slice();
  for (const item of loaded) {
    const index = at.get(idOf(item));
    if (index === undefined) {
      at.set(idOf(item), merged.length);
      merged.push(item);
    } else merged[index] = item;
  }
  return merged;
}

export interface CatalogueCategory {
  id: string;
  name: string;
}

/**
 * The category to show once the categories are in: the first shown one in
 * place of "all" or of one no longer shown. With the store already holding
 * items, "all" stays unless `pickWhenHeld`, and a gone one stays.
 */
export function openingCategory(
  current: string,
  shown: readonly CatalogueCategory[],
  held: { holdsItems: boolean; pickWhenHeld: boolean },
): string {
  const first = shown[0]?.id ?? current;
  if (current === ALL_ID) return !held.holdsItems || held.pickWhenHeld ? first : current;
  const gone = current !== FAVORITES_ID && !shown.some((c) => c.id === current);
  return gone && !held.holdsItems ? first : current;
}
