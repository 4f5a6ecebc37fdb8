// The two on-demand catalogues, movies and series: where each kind's lists
// come from (the panel's calls, the store's fields, the channel cache), how a
// record is keyed and sorted, and the sort it remembers.
import { channelCache } from "../data/cache/channel-cache";
import { seriesRecords } from "../data/sources/records";
import type { XtreamClient } from "../data/xtream/xtream-api";
import { isMovieCategoryHidden, isSeriesCategoryHidden, type VisibilityRules } from "../frame/content-visibility";
import { appStore } from "../state/app-store";
import { withCategoryId } from "../state/content-access";
import { favoritesOfSource } from "../state/favorites";
import type { AppState } from "../state/store-types";
import type { Category, ContentFilters, MovieRecord, Playlist, SeriesRecord } from "../state/types";
import { lowerName, numberOr0, orderedItems, searchedItems, type ShownInput, type SortKeys } from "./catalogue-rules";

type Item = Record<string, unknown>;

export interface CatalogueKind<T extends Item> {
  /** The log tag, "[Movies]". */
  tag: string;
  /** The favourites' and the history's type. */
  type: "movie" | "series";
  idOf(item: T): string;
  /** What a favourite of the item keeps; null for an item without an id. */
  favoriteOf(item: T): { itemId: string | number; name: string; logo: string; categoryId?: string } | null;
  items(state: AppState): T[];
  categories(state: AppState): Category[];
  setItems(list: T[]): void;
  setCategories(list: Category[]): void;
  hiddenField: keyof ContentFilters;
  isCategoryHidden(rules: VisibilityRules, categoryId: unknown): boolean;
  /** The source's categories, asked of the source's own client. */
  fetchCategories(api: XtreamClient): Promise<Category[]>;
  /** The panel's list of one category, or of all without one, as records. */
  fetchItems(api: XtreamClient, categoryId?: string): Promise<T[]>;
  saveCache(playlistId: string, list: T[]): Promise<void>;
  /** Read the source's list from the channel cache before asking the panel. */
  loadCache?(playlistId: string): Promise<T[] | null>;
  /** With the store already holding a list, open on the first category rather than on "all". */
  openFirstWhenHeld: boolean;
  /** Shown, with "Retry", when a category's list fails twice, followed by the reason. */
  listFailure: string;
  sortKeys: SortKeys;
  sortLabels: Record<string, string>;
  sortKey(item: T, sortBy: string): string | number;
}

export const CATEGORIES_FAILED = "Failed to load categories. Please check your connection.";

export const isXtream = (p: Playlist | null): p is Playlist =>
  !!p && p.type === "xtream" && !!p.server && !!p.username && !!p.password;

/** A movie's id as the favourites and the history keep it. */
export const movieIdOf = (movie: MovieRecord): string => String(movie.stream_id ?? movie.id);

/** A series' id as the favourites and the history keep it. */
export const seriesIdOf = (series: SeriesRecord): string => String(series.series_id ?? "");

/**
 * A VOD stream of the panel as a movie record; the grid's rating is the panel's
 * own `rating`, and `rating_5based` stays for the dashboard's badge.
 */
export function movieFromStream(stream: Item): MovieRecord {
  const id = stream.stream_id as number | string;
  return {
    id,
    name: String(stream.name ?? ""),
    stream_id: id,
    stream_icon: stream.stream_icon,
    rating: stream.rating,
    rating_5based: stream.rating_5based,
    added: stream.added,
    category_id: stream.category_id,
    container_extension: stream.container_extension,
  };
}

export const MOVIE_SORT_LABELS = {
  default: "Default",
  name: "Name",
  rating: "Rating",
  added: "Recently Added",
} as const;

export const SERIES_SORT_LABELS = {
  default: "Default",
  name: "Name",
  rating: "Rating",
  released: "Release Date",
  added: "Recently Added",
} as const;

export const MOVIES: CatalogueKind<MovieRecord> = {
  tag: "[Movies]",
  type: "movie",
  idOf: movieIdOf,
  favoriteOf: (movie) => ({
    itemId: movie.stream_id,
    name: String(movie.name ?? ""),
    logo: (movie.stream_icon as string | undefined) ?? "",
    ...withCategoryId(movie.category_id),
  }),
  items: (s) => s.movies,
  categories: (s) => s.vodCategories,
  setItems: (list) => appStore.getState().setMovies(list),
  setCategories: (list) => appStore.getState().setVodCategories(list),
  hiddenField: "hiddenVodCategories",
  isCategoryHidden: isMovieCategoryHidden,
  fetchCategories: async (api) => (await api.getVodCategories()) as Category[],
  fetchItems: async (api, categoryId) => (await api.getVodStreams(categoryId)).map(movieFromStream),
  saveCache: (playlistId, list) => channelCache.saveMovies(playlistId, list),
  openFirstWhenHeld: false,
  listFailure: "Failed to load movies: ",
  sortKeys: { sortBy: "moviesSortBy", order: "moviesSortOrder" },
  sortLabels: MOVIE_SORT_LABELS,
  sortKey: (movie, sortBy) => {
    if (sortBy === "name") return lowerName(movie);
    if (sortBy === "rating") return numberOr0(movie.rating);
    return numberOr0(movie.added);
  },
};

export const SERIES: CatalogueKind<SeriesRecord> = {
  tag: "[Series]",
  type: "series",
  idOf: seriesIdOf,
  favoriteOf: (series) =>
    seriesIdOf(series)
      ? {
          itemId: series.series_id,
          name: String(series.name ?? ""),
          logo: (series.cover as string | undefined) ?? "",
          ...withCategoryId(series.category_id),
        }
      : null,
  items: (s) => s.series,
  categories: (s) => s.seriesCategories,
  setItems: (list) => appStore.getState().setSeries(list),
  setCategories: (list) => appStore.getState().setSeriesCategories(list),
  hiddenField: "hiddenSeriesCategories",
  isCategoryHidden: isSeriesCategoryHidden,
  fetchCategories: async (api) => (await api.getSeriesCategories()) as Category[],
  fetchItems: async (api, categoryId) => seriesRecords(await api.getSeries(categoryId)),
  saveCache: (playlistId, list) => channelCache.saveSeries(playlistId, list),
  loadCache: (playlistId) => channelCache.loadSeries(playlistId),
  openFirstWhenHeld: true,
  listFailure: "Failed to load series: ",
  sortKeys: { sortBy: "seriesSortBy", order: "seriesSortOrder" },
  sortLabels: SERIES_SORT_LABELS,
  sortKey: (series, sortBy) => {
    if (sortBy === "name") return lowerName(series);
    if (sortBy === "rating") return numberOr0(series.rating);
    if (sortBy === "released") return String(series.release_date ?? "");
    // Records cached before series carried `added` have only `last_modified`.
    return numberOr0(series.added ?? series.last_modified);
  },
};

export type ShownOfInput<T> = Omit<ShownInput<T>, "idOf" | "sortKey"> & {
  /** Items of hidden (or, while locked, locked) categories are left out, in every category. */
  rules?: VisibilityRules;
};

/** The kind's items of the selected category in the chosen order, hidden categories left out. */
export function orderedOf<T extends Item>(
  kind: CatalogueKind<T>,
  { items, rules, ...rest }: Omit<ShownOfInput<T>, "search">,
): T[] {
  const kept = rules ? items.filter((item) => !kind.isCategoryHidden(rules, item.category_id ?? "")) : items;
  return orderedItems({ items: kept, ...rest, idOf: kind.idOf, sortKey: kind.sortKey });
}

/** What a catalogue view lists: the kind's items of the selected category, searched and sorted. */
export function shownOf<T extends Item>(kind: CatalogueKind<T>, { search, ...rest }: ShownOfInput<T>): T[] {
  return searchedItems(orderedOf(kind, rest), search);
}

/** Adds the item to the favourites, or removes it when it is one. */
export function toggleFavorite<T extends Item>(kind: CatalogueKind<T>, item: T): void {
  const entry = kind.favoriteOf(item);
  if (!entry) return;
  const store = appStore.getState();
  // The same rule as the star: this source's favourite, ids compared as text.
  const id = String(entry.itemId);
  const favorite = favoritesOfSource(store.favorites, kind.type, store.activePlaylistId).find(
    (f) => String(f.itemId) === id,
  );
  if (favorite) store.removeFavorite(favorite.id);
  else store.addFavorite({ type: kind.type, ...entry });
}
