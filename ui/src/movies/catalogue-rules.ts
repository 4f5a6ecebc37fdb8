// What the movie grid shows: the shared catalogue rules with the movies'
// sort keys and the sort remembered under the movies' own keys.
import { MOVIE_SORT_LABELS, MOVIES, movieIdOf, shownOf } from "../catalogue/catalogue-kinds";
import { mergeById, numberOr0, readOrder, readSort, writeSort, type SortOrder } from "../catalogue/catalogue-rules";
import type { VisibilityRules } from "../frame/content-visibility";
import type { MovieRecord } from "../state/types";

export type SortBy = keyof typeof MOVIE_SORT_LABELS;
export const SORT_LABELS = MOVIE_SORT_LABELS;

export const readSortBy = (storage: Pick<Storage, "getItem">): SortBy =>
  readSort(storage, MOVIES.sortKeys, SORT_LABELS);
export const readSortOrder = (storage: Pick<Storage, "getItem">): SortOrder => readOrder(storage, MOVIES.sortKeys);
export const storeSort = (storage: Pick<Storage, "setItem">, sortBy: SortBy, order: SortOrder): void =>
  writeSort(storage, MOVIES.sortKeys, sortBy, order);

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

export const shownMovies = ({ movies, ...rest }: ShownListInput): MovieRecord[] =>
  shownOf(MOVIES, { items: movies, ...rest });

/** A category's movies merged into the store's by stream id: in place when known, appended when new. */
export const mergeMovies = (current: readonly MovieRecord[], loaded: readonly MovieRecord[]): MovieRecord[] =>
  mergeById(current, loaded, movieIdOf);

/** The rating on a card: one decimal when above 0, else none. */
export function cardRating(rating: unknown): string | null {
  const n = numberOr0(rating);
  return n > 0 ? n.toFixed(1) : null;
}
