// What the movie grid shows: the shared catalogue rules with the movies'
// sort keys and the sort remembered under the movies' own keys.
import {
  favoriteIdsOf,
  lowerName,
  mergeById,
  numberOr0,
  readOrder,
  readSort,
  shownItems,
  writeSort,
  type SortOrder,
} from "../components/catalogue/catalogue-rules";
import { isMovieCategoryHidden, type VisibilityRules } from "../frame/content-visibility";
import type { Favorite, MovieRecord } from "../state/types";

export type SortBy = "default" | "name" | "rating" | "added";

export const SORT_LABELS: Record<SortBy, string> = {
  default: "Default",
  name: "Name",
  rating: "Rating",
  added: "Recently Added",
};

const SORT_KEYS = { sortBy: "moviesSortBy", order: "moviesSortOrder" };

export const readSortBy = (storage: Pick<Storage, "getItem">): SortBy => readSort(storage, SORT_KEYS, SORT_LABELS);
export const readSortOrder = (storage: Pick<Storage, "getItem">): SortOrder => readOrder(storage, SORT_KEYS);
export const storeSort = (storage: Pick<Storage, "setItem">, sortBy: SortBy, order: SortOrder): void =>
  writeSort(storage, SORT_KEYS, sortBy, order);

/** A movie's id as the favourites and the history keep it. */
export const movieIdOf = (movie: MovieRecord): string => String(movie.stream_id ?? movie.id);

function sortKey(movie: MovieRecord, sortBy: string): string | number {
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

export function shownMovies({ movies, rules, ...rest }: ShownListInput): MovieRecord[] {
  // Movies of hidden (or, while locked, locked) categories are left out, in every category.
  const items = rules ? movies.filter((m) => !isMovieCategoryHidden(rules, m.category_id ?? "")) : movies;
  return shownItems({ items, ...rest, idOf: movieIdOf, sortKey });
}

/** Ids of the movie favourites. */
export const movieFavoriteIds = (favorites: readonly Favorite[]): Set<string> => favoriteIdsOf(favorites, "movie");

/** A category's movies merged into the store's by stream id: in place when known, appended when new. */
export const mergeMovies = (current: readonly MovieRecord[], loaded: readonly MovieRecord[]): MovieRecord[] =>
  mergeById(current, loaded, (m) => String(m.stream_id));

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
