import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeBridge, type FakeBridge } from "../../test/fake-bridge";
import { sqlHandlers } from "../../test/sql-bridge";
import { omdbCache, resetOmdbCacheHandle } from "../cache/omdb-cache";
import { createOmdbClient, imdbIdOf, splitTitleYear } from "./omdb-client";

const DAY = 24 * 60 * 60 * 1000;
const BASE = "http://omdb.test/";

function client(answers: (query: URLSearchParams) => object, key = "1a2b3c4d") {
  let now = Date.UTC(2026, 5, 1);
  const asked: URLSearchParams[] = [];
  const omdb = createOmdbClient({
    baseUrl: BASE,
    apiKey: () => key,
    now: () => now,
    cache: omdbCache,
    fetchText: async (url) => {
      const query = new URL(url).searchParams;
      asked.push(query);
      return JSON.stringify(answers(query));
    },
  });
  return { omdb, asked, advance: (ms: number) => (now += ms) };
}

const found = (fields: object) => ({ Response: "True", ...fields });

describe("OMDb lookups", () => {
  let bridge: FakeBridge;
  beforeEach(async () => {
    bridge = installFakeBridge(await sqlHandlers(new Map()));
    vi.spyOn(console, "warn").mockImplementation(() => {});
  });
  afterEach(() => {
    bridge.restore();
    resetOmdbCacheHandle();
    vi.restoreAllMocks();
  });

  it.each([
    ["The Matrix (1999)", { title: "The Matrix", year: "1999" }],
    ["Heat(1995) ", { title: "Heat", year: "1995" }],
    ["1917", { title: "1917", year: null }],
    ["(2001)", { title: "(2001)", year: null }],
    ["Blade Runner (2049) Remastered", { title: "Blade Runner (2049) Remastered", year: null }],
  ])("splits %j", (title, expected) => {
    expect(splitTitleYear(title)).toEqual(expected);
  });

  it.each([
    ["tt0133093", "tt0133093"],
    ["https://www.imdb.com/title/tt0133093/", "tt0133093"],
    ["133093", null],
  ])("reads the IMDb id of %j", (value, expected) => {
    expect(imdbIdOf(value)).toBe(expected);
  });

  it("looks a title with a year in parentheses up by its clean title and that year, once", async () => {
    const { omdb, asked } = client(() => found({ Title: "The Matrix" }));
    await omdb.smartFetch({ title: "The Matrix (1999)", type: "movie" });
    await omdb.smartFetch({ title: "The Matrix (1999)", type: "movie" });
    expect(asked).toHaveLength(1);
    expect(Object.fromEntries(asked[0])).toEqual({
      apikey: "1a2b3c4d",
      t: "The Matrix",
      plot: "short",
      y: "1999",
      type: "movie",
    });
  });

  it("answers an id from the cache for 30 days, then asks again and replaces the row", async () => {
    let rating = "8.7";
    const { omdb, asked, advance } = client((q) => found({ imdbID: q.get("i"), imdbRating: rating }));
    expect(await omdb.smartFetch({ imdbId: "tt0133093" })).toMatchObject({ imdbRating: "8.7" });
    rating = "8.8";
    advance(29 * DAY);
    expect(await omdb.smartFetch({ imdbId: "tt0133093" })).toMatchObject({ imdbRating: "8.7" });
    advance(2 * DAY);
    expect(await omdb.smartFetch({ imdbId: "tt0133093" })).toMatchObject({ imdbRating: "8.8" });
    advance(1 * DAY);
    expect(await omdb.smartFetch({ imdbId: "tt0133093" })).toMatchObject({ imdbRating: "8.8" });
    expect(asked.map((q) => q.get("i"))).toEqual(["tt0133093", "tt0133093"]);
  });

  it("falls back from an unknown id to the title, and answers nothing for a refused key or without one", async () => {
    const { omdb, asked } = client((q) =>
      q.get("i") ? { Response: "False", Error: "Incorrect IMDb ID." } : found({ Title: q.get("t") }),
    );
    expect(await omdb.smartFetch({ imdbId: "tt1", title: "Heat" })).toMatchObject({ Title: "Heat" });
    expect(asked.map((q) => q.get("i") ?? q.get("t"))).toEqual(["tt1", "Heat"]);

    const refused = client(() => ({ Response: "False", Error: "Invalid API key!" }));
    expect(await refused.omdb.smartFetch({ title: "Heat" })).toBeNull();
    const keyless = client(() => found({}), "");
    expect(await keyless.omdb.smartFetch({ title: "Heat" })).toBeNull();
    expect(keyless.asked).toHaveLength(0);
  });
});
