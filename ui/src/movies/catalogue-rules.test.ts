import { describe, expect, it } from "vitest";
import { mergeMovies, readSortBy, readSortOrder, shownMovies, storeSort, type SortBy } from "./catalogue-rules";
import type { SortOrder } from "../catalogue/catalogue-rules";
import type { VisibilityRules } from "../frame/content-visibility";
import { emptyFilters } from "../state/defaults";
import type { ContentFilters, MovieRecord } from "../state/types";

const visibility = (
  filters: Partial<ContentFilters>,
  lockedCategories: string[],
  isParentalLocked: boolean,
): VisibilityRules => ({ filters: { ...emptyFilters(), ...filters }, lockedCategories, isParentalLocked });

const movie = (id: number, name: string, fields: Partial<MovieRecord> = {}): MovieRecord => ({
  id,
  stream_id: id,
  name,
  category_id: "1",
  ...fields,
});

const catalogue = [
  movie(1, "alpha", { rating: "7.5", added: "300" }),
  movie(2, "Zulu", { rating: 9, added: "100", category_id: "2" }),
  movie(3, "Mike", { rating: "n/a", added: "200" }),
  movie(4, "bravo", { rating: 7.5 }),
];

const names = (list: MovieRecord[]) => list.map((m) => m.name);

describe("shown movies", () => {
  const base = { movies: catalogue, category: "all", search: "", favoriteIds: new Set<string>() };

  it.each<[SortBy, SortOrder, string[]]>([
    ["default", "desc", ["alpha", "Zulu", "Mike", "bravo"]],
    ["name", "desc", ["Zulu", "Mike", "bravo", "alpha"]],
    ["name", "asc", ["alpha", "bravo", "Mike", "Zulu"]],
    // Equal ratings keep the store's order; "n/a" counts as 0.
    ["rating", "desc", ["Zulu", "alpha", "bravo", "Mike"]],
    ["rating", "asc", ["Mike", "alpha", "bravo", "Zulu"]],
    ["added", "desc", ["alpha", "Mike", "Zulu", "bravo"]],
  ])("sorted by %s %s", (sortBy, order, expected) => {
    expect(names(shownMovies({ ...base, sortBy, order }))).toEqual(expected);
  });

  it.each([
    ["a category", { category: "2" }, ["Zulu"]],
    ["the favourites", { category: "favorites", favoriteIds: new Set(["3", "4"]) }, ["Mike", "bravo"]],
    ["a search, ignoring case", { search: "  RAV " }, ["bravo"]],
    ["a search within a category", { category: "1", search: "i" }, ["Mike"]],
    ["all but a hidden category's", { rules: visibility({ hiddenVodCategories: ["1"] }, [], true) }, ["Zulu"]],
    ["all but a locked category's", { rules: visibility({}, ["2"], true) }, ["alpha", "Mike", "bravo"]],
    ["a locked category's once unlocked", { rules: visibility({}, ["2"], false) }, ["alpha", "Zulu", "Mike", "bravo"]],
  ])("keeps %s", (_, input, expected) => {
    expect(names(shownMovies({ ...base, sortBy: "default", order: "desc", ...input }))).toEqual(expected);
  });

  it("remembers the sort, defaulting to the store's order, descending", () => {
    const stored = new Map<string, string>();
    const storage = {
      getItem: (k: string) => stored.get(k) ?? null,
      setItem: (k: string, v: string) => stored.set(k, v),
    };
    expect([readSortBy(storage), readSortOrder(storage)]).toEqual(["default", "desc"]);
    storeSort(storage, "name", "asc");
    expect([readSortBy(storage), readSortOrder(storage)]).toEqual(["name", "asc"]);
    stored.set("moviesSortBy", "bogus");
    expect(readSortBy(storage)).toBe("default");
  });
});

describe("category merge", () => {
  it("merges a category in place by stream id and appends new movies", () => {
    const merged = mergeMovies(catalogue, [movie(3, "Mike (restored)"), movie(7, "New")]);
    expect(names(merged)).toEqual(["alpha", "Zulu", "Mike (restored)", "bravo", "New"]);
  });
});
