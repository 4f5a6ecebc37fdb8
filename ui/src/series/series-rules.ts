// What the series catalogue shows: the shared catalogue rules with the
// series' sort keys, and the texts of a series' details.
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
import type { Favorite, SeriesRecord } from "../state/types";

export type SeriesSortBy = "default" | "name" | "rating" | "released" | "added";

export const SERIES_SORT_LABELS: Record<SeriesSortBy, string> = {
  default: "Default",
  name: "Name",
  rating: "Rating",
  released: "Release Date",
  added: "Recently Added",
};

const SORT_KEYS = { sortBy: "seriesSortBy", order: "seriesSortOrder" };

export const readSeriesSort = (storage: Pick<Storage, "getItem">): SeriesSortBy =>
  readSort(storage, SORT_KEYS, SERIES_SORT_LABELS);
export const readSeriesOrder = (storage: Pick<Storage, "getItem">): SortOrder => readOrder(storage, SORT_KEYS);
export const storeSeriesSort = (storage: Pick<Storage, "setItem">, sortBy: SeriesSortBy, order: SortOrder): void =>
  writeSort(storage, SORT_KEYS, sortBy, order);

/** A series' id as the favourites and the history keep it. */
export const seriesIdOf = (series: SeriesRecord): string => String(series.series_id ?? "");

function sortKey(series: SeriesRecord, sortBy: string): string | number {
  if (sortBy === "name") return lowerName(series);
  if (sortBy === "rating") return numberOr0(series.rating);
  if (sortBy === "released") return String(series.release_date ?? "");
  // Panels send no `added` for series; their `last_modified` says when one last changed.
  return numberOr0(series.added ?? series.last_modified);
}

export interface ShownSeriesInput {
  series: readonly SeriesRecord[];
  category: string;
  search: string;
  sortBy: SeriesSortBy;
  order: SortOrder;
  favoriteIds: ReadonlySet<string>;
}

export function shownSeries({ series, ...rest }: ShownSeriesInput): SeriesRecord[] {
  return shownItems({ items: series, ...rest, idOf: seriesIdOf, sortKey });
}

export const seriesFavoriteIds = (favorites: readonly Favorite[]): Set<string> => favoriteIdsOf(favorites, "series");

/** A category's series merged into the store's by series id. */
export const mergeSeries = (current: readonly SeriesRecord[], loaded: readonly SeriesRecord[]): SeriesRecord[] =>
  mergeById(current, loaded, seriesIdOf);

/** The details' rating: one decimal, out of 10 above 5 (the panel's own scale), else out of 5; none at 0. */
export function detailsRating(rating: unknown): string | null {
  const n = numberOr0(rating);
  if (n <= 0) return null;
  return `${n.toFixed(1)}${n > 5 ? "/10" : "/5"}`;
}

/** The genres of a series: its `genre` text split at commas. */
export function genresOf(genre: unknown): string[] {
  return String(genre ?? "")
    .split(",")
    .map((g) => g.trim())
    .filter(Boolean);
}

/** The series name of a history entry: the part before " - S<n>E<n>", else the whole name. */
export function seriesNameOfEntry(name: string): string {
  const at = name.search(/ - S\d+E\d+/);
  return at >= 0 ? name.slice(0, at) : name;
}
