import { describe, expect, it } from "vitest";
import { detailsRating, genresOf, seriesNameOfEntry, shownSeries, type SeriesSortBy } from "./series-rules";
import type { SortOrder } from "../catalogue/catalogue-rules";
import type { SeriesRecord } from "../state/types";

const show = (id: number, name: string, fields: Partial<SeriesRecord> = {}): SeriesRecord => ({
  id,
  series_id: id,
  name,
  category_id: "1",
  ...fields,
});

const catalogue = [
  show(1, "alpha", { rating: "7", release_date: "2020-01-01", last_modified: "300" }),
  show(2, "Zulu", { rating: 9, release_date: "2022-05-01", last_modified: "100" }),
  show(3, "Mike", { release_date: "", added: "200" }),
];

describe("shown series", () => {
  it.each<[SeriesSortBy, SortOrder, string[]]>([
    ["name", "desc", ["Zulu", "Mike", "alpha"]],
    ["rating", "desc", ["Zulu", "alpha", "Mike"]],
    ["released", "asc", ["Mike", "alpha", "Zulu"]],
    // `added` when a panel sends it, else `last_modified`.
    ["added", "desc", ["alpha", "Mike", "Zulu"]],
  ])("sorted by %s %s", (sortBy, order, expected) => {
    const input = { series: catalogue, category: "all", search: "", favoriteIds: new Set<string>(), sortBy, order };
    expect(shownSeries(input).map((s) => s.name)).toEqual(expected);
  });
});

describe("details texts", () => {
  it.each([
    [8.25, "8.3/10"],
    ["3.5", "3.5/5"],
    [5, "5.0/5"],
    [0, null],
    ["n/a", null],
  ])("rating %s", (rating, expected) => {
    expect(detailsRating(rating)).toBe(expected);
  });

  it("splits genres and takes a series' name from a history entry", () => {
    expect(genresOf(" Drama, Family ,")).toEqual(["Drama", "Family"]);
    expect(seriesNameOfEntry("Small Town - S1E2 - Tuesday")).toBe("Small Town");
    expect(seriesNameOfEntry("Small Town")).toBe("Small Town");
  });
});
