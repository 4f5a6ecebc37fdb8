// What the movie grid shows: the selected category's movies, searched and
// sorted, drawn a page at a time; and when a category must be fetched.
import { isMovieCategoryHidden, type VisibilityRules } from "../frame/content-visibility";
import type { Favorite, MovieRecord } from "../state/types";

export const ALL_ID = "all";
export const FAVORITES_ID = "favorites";

export type SortBy = "default" | "name" | "rating" | "added";
export type SortOrder = "asc" | "desc";

export const SORT_LABELS: Record<SortBy, string> = {
  default: "Default",
  name: "Name",
  rating: "Rating",
  added: "Recently Added",
};

const SORT_KEY = "moviesSortBy";
const ORDER_KEY = "moviesSortOrder";

export function readSortBy(storage: Pick<Storage, "getItem">): SortBy {
  const stored = safeRead(storage, SORT_KEY);
  return stored && stored in SORT_LABELS ? (stored as SortBy) : "default";
}

export function readSortOrder(storage: Pick<Storage, "getItem">): SortOrder {
  return safeRead(storage, ORDER_KEY) === "asc" ? "asc" : "desc";
}

export function storeSort(storage: Pick<Storage, "setItem">, sortBy: SortBy, order: SortOrder): void {
  try {
    storage.setItem(SORT_KEY, sortBy);
    storage.setItem(ORDER_KEY, order);
  } catch {
    // Storage unavailable: the choice lasts for this run only.
  }
}

function safeRead(storage: Pick<Storage, "getItem">, key: string): string | null {
  try {
    return storage.getItem(key);
  } catch {
    return null;
  }
}

/** A movie's id as the favourites and the history keep it. */
export const movieIdOf = (movie: MovieRecord): string => String(movie.stream_id ?? movie.id);

const numberOr0 = (value: unknown): number => {
  const n = typeof value === "number" ? value : Number.parseFloat(String(value ?? ""));
  return Number.isFinite(n) ? n : 0;
};

// Lower-cased names per movie record, made once: search and the name sort
// read them on every keystroke of a catalogue of tens of thousands.
const lowerNames = new WeakMap<MovieRecord, string>();
function lowerName(movie: MovieRecord): string {
  let name = lowerNames.get(movie);
  if (name === undefined) {
    name = String(movie.name ?? "").toLowerCase();
    lowerNames.set(movie, name);
  }
  return name;
}

function sortKey(movie: MovieRecord, sortBy: SortBy): string | number {
  if (sortBy === "name") return lowerName(movie);
  if (sortBy === "rating") return numberOr0(movie.rating);
  return numberOr0(movie.added);
}

export interface ShownListInput {
  movies: readonly MovieRecord[];
  category: string;
  search: string;
  sortBy: SortBy;
  order: SortOrder;
  favoriteIds: ReadonlySet<string>;
  /** Movies of hidden (or, while locked, locked) categories are left out everywhere. */
  rules?: VisibilityRules;
}

export function shownMovies(input: ShownListInput): MovieRecord[] {
  const { movies, category, search, sortBy, order, favoriteIds, rules } = input;
  let list: MovieRecord[];
  if (category === FAVORITES_ID) list = movies.filter((m) => favoriteIds.has(movieIdOf(m)));
  else if (category === ALL_ID) list = movies.slice();
  else list = movies.filter((m) => String(m.category_id ?? "") === category);
  if (rules) list = list.filter((m) => !isMovieCategoryHidden(rules, m.category_id ?? ""));

  const needle = search.trim().toLowerCase();
  if (needle)
    list = list.filter((m) =>
      String(m.name ?? "")
        .toLowerCase()
        .includes(needle),
    );
  if (sortBy === "default") return list;

  // Keys computed once: a catalogue of tens of thousands sorts on every keystroke.
  const keyed = list.map((movie, index) => ({ movie, index, key: sortKey(movie, sortBy) }));
  const sign = order === "asc" ? 1 : -1;
  keyed.sort((a, b) => {
    if (a.key < b.key) return -sign;
    if (a.key > b.key) return sign;
    return a.index - b.index;
  });
  return keyed.map((k) => k.movie);
}

/** Ids of the movie favourites. */
export function movieFavoriteIds(favorites: readonly Favorite[]): Set<string> {
  return new Set(favorites.filter((f) => f.type === "movie").map((f) => String(f.itemId)));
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
export function needsLoad(category: string, movies: readonly MovieRecord[]): boolean {
  if (category === FAVORITES_ID) return false;
  if (category === ALL_ID) return movies.length === 0;
  return !movies.some((m) => String(m.category_id ?? "") === category);
}

/** A category's movies merged into the store's by stream id: in place when known, appended when new. */
export function mergeMovies(current: readonly MovieRecord[], loaded: readonly MovieRecord[]): MovieRecord[] {
  const at = new Map<string, number>();
  current.forEach((m, i) => at.set(String(m.stream_id), i));
  const merged = current.slice();
  for (const movie of loaded) {
    const index = at.get(String(movie.stream_id));
    if (index === undefined) {
      at.set(String(movie.stream_id), merged.length);
      merged.push(movie);
    } else merged[index] = movie;
  }
  return merged;
}

/** A VOD stream of the panel as a movie record; the grid's rating is the panel's own `rating`. */
export function movieFromStream(stream: Record<string, unknown>): MovieRecord {
  const id = stream.stream_id as number | string;
  return {
    id,
    name: String(stream.name ?? ""),
    stream_id: id,
    stream_icon: stream.stream_icon,
    rating: stream.rating,
    added: stream.added,
    category_id: stream.category_id,
    container_extension: stream.container_extension,
  };
}

/** The rating on a card: one decimal when above 0, else none. */
export function cardRating(rating: unknown): string | null {
  const n = numberOr0(rating);
  return n > 0 ? n.toFixed(1) : null;
}
