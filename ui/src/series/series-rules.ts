// What the series catalogue shows: the shared catalogue rules with the
// series' sort keys, and the texts of a series' details.
import { SERIES, SERIES_SORT_LABELS as SORT_LABELS, seriesIdOf, shownOf } from "../catalogue/catalogue-kinds";
import { mergeById, numberOr0, readOrder, readSort, writeSort, type SortOrder } from "../catalogue/catalogue-rules";
import type { VisibilityRules } from "../frame/content-visibility";
import type { SeriesRecord } from "../state/types";

export type SeriesSortBy = keyof typeof SORT_LABELS;
export const SERIES_SORT_LABELS = SORT_LABELS;

export const readSeriesSort = (storage: Pick<Storage, "getItem">): SeriesSortBy =>
  readSort(storage, SERIES.sortKeys, SERIES_SORT_LABELS);
export const readSeriesOrder = (storage: Pick<Storage, "getItem">): SortOrder => readOrder(storage, SERIES.sortKeys);
export const storeSeriesSort = (storage: Pick<Storage, "setItem">, sortBy: SeriesSortBy, order: SortOrder): void =>
  writeSort(storage, SERIES.sortKeys, sortBy, order);

export interface ShownSeriesInput {
  series: readonly SeriesRecord[];
  category: string;
  search: string;
  sortBy: SeriesSortBy;
  order: SortOrder;
  favoriteIds: ReadonlySet<string>;
  rules?: VisibilityRules;
}

export const shownSeries = ({ series, ...rest }: ShownSeriesInput): SeriesRecord[] =>
  shownOf(SERIES, { items: series, ...rest });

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
