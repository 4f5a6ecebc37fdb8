import { describe, expect, it } from "vitest";
import { movieFromStream } from "../catalogue/catalogue-kinds";
import { movieRecords, seriesRecords } from "../data/sources/records";
import { movieRecord, seriesRecord } from "../frame/search/search-records";
import type { HistoryEntry, MovieRecord, Playlist, SeriesRecord } from "../state/types";
import {
  connectionUse,
  connectionsText,
  continueWatching,
  daysLeftText,
  expiryText,
  liveTileText,
  moviesTileText,
  ratingOutOfTen,
  recentlyAdded,
  seriesPoster,
  seriesTileText,
  trendingTarget,
} from "./dashboard-rules";

const source = (fields: Partial<Playlist>): Playlist => ({ id: "p", name: "P", type: "xtream", ...fields });
const NOW = Date.parse("2026-12-15T12:00:00Z");
const DAY = 86_400;

describe("tiles and figures", () => {
  it.each<[string, () => string, string]>([
    ["channels grouped by thousands", () => liveTileText(source({ channelCount: 15328 })), "15,328 Channels"],
    ["channels still loading", () => liveTileText(source({ channelCount: 0 })), "Loading..."],
    ["live excluded", () => liveTileText(source({ includeLive: false, channelCount: 5 })), "Disabled"],
    ["no movies yet", () => moviesTileText(source({})), "Movies"],
    ["series excluded", () => seriesTileText(source({ includeSeries: false })), "Disabled"],
    ["no maximum: unlimited", () => connectionsText(source({ activeConnections: "1" })), "∞"],
    ["unknown active count", () => connectionsText(source({ maxConnections: "2" })), "? / 2"],
    ["both counts", () => connectionsText(source({ maxConnections: "4", activeConnections: 1 })), "1 / 4"],
    ["expiry in a day and a half rounds up", () => daysLeftText("2026-12-17", NOW), "2"],
    ["past expiry", () => daysLeftText("2026-12-01", NOW), "0"],
    ["no expiry", () => daysLeftText(undefined, NOW), "—"],
    ["expiry in words", () => expiryText("2027-03-09"), "March 9, 2027"],
  ])("%s", (_, text, expected) => {
    expect(text()).toBe(expected);
  });

  it.each<[Partial<Playlist>, ReturnType<typeof connectionUse>]>([
    [
      { maxConnections: "5", activeConnections: "4" },
      { active: 4, max: 5, warning: false },
    ],
    [
      { maxConnections: "5", activeConnections: "5" },
      { active: 5, max: 5, warning: true },
    ],
    [{ activeConnections: "1" }, null],
    [{ maxConnections: "2" }, null],
  ])("the footer's connections of %o", (fields, expected) => {
    expect(connectionUse(source(fields))).toEqual(expected);
  });
});

describe("rows", () => {
  const entry = (id: string, type: string, progress?: number, fields: Partial<HistoryEntry> = {}): HistoryEntry => ({
    id,
    type,
    itemId: id,
    name: id,
    watchedAt: "",
    progress,
    ...fields,
  });

  it("continue watching keeps movies and episodes past 30 seconds, in order, at most six", () => {
    const history = [
      entry("at30", "movie", 30),
      entry("at31", "movie", 31),
      entry("channel", "channel", 500),
      entry("episode", "series", 120),
      entry("none", "movie"),
      ...["a", "b", "c", "d", "e"].map((id) => entry(id, "movie", 60)),
    ];
    expect(continueWatching(history).map((e) => e.id)).toEqual(["at31", "episode", "a", "b", "c", "d"]);
  });

  it("a series card shows the series' cover from the store, else the entry's image", () => {
    const series = [{ id: 9, series_id: 9, name: "Show", cover: "http://c/9.jpg" }];
    expect(seriesPoster(entry("9", "series", 40, { itemId: 9, logo: "http://l" }), series)).toBe("http://c/9.jpg");
    expect(seriesPoster(entry("8", "series", 40, { logo: "http://l" }), series)).toBe("http://l");
  });

  // The store's lists are rebuilt by the source flows, the catalogue views and
  // the search: each builder keeps what the dashboard's rows read.
  it.each([
    ["a source's add or refresh", (s: Record<string, unknown>) => movieRecords([s])[0]],
    ["the Movies view", movieFromStream],
    ["the search", movieRecord],
  ])("a movie built by %s keeps its date and its rating badge", (_, build) => {
    const added = String(Math.floor(NOW / 1000) - DAY);
    const movie: MovieRecord = build({ stream_id: 9, name: "New Film", added, rating: "7.9", rating_5based: 4 });
    expect(recentlyAdded([movie], NOW)).toHaveLength(1);
    expect(ratingOutOfTen(movie)).toBe("8.0");
  });

  it.each([
    ["a source's add or refresh", (s: Record<string, unknown>) => seriesRecords([s])[0]],
    ["the search", seriesRecord],
  ])("a series built by %s is recently added by the panel's last change", (_, build) => {
    const lastModified = String(Math.floor(NOW / 1000) - DAY);
    const series: SeriesRecord = build({
      series_id: 5,
      name: "New Show",
      last_modified: lastModified,
      rating_5based: 3,
    });
    expect(recentlyAdded([series], NOW)).toHaveLength(1);
    expect(ratingOutOfTen(series)).toBe("6.0");
  });

  it("recently added: the last three days, newest first, at most ten", () => {
    const at = (id: number, daysAgo: number): MovieRecord => ({
      id,
      stream_id: id,
      name: String(id),
      added: String(Math.floor(NOW / 1000) - daysAgo * DAY),
    });
    const movies = [at(1, 4), at(2, 2), at(3, 0.5), at(4, 2.9), { id: 5, stream_id: 5, name: "no date" }];
    expect(recentlyAdded(movies, NOW).map((m) => m.id)).toEqual([3, 2, 4]);
    // The newest ten of a list in any order; equal times keep the list's order.
    const many = Array.from({ length: 14 }, (_, i) => at(100 + i, i / 10));
    const newestTen = many.slice(0, 10).map((m) => m.id);
    expect(recentlyAdded(many, NOW).map((m) => m.id)).toEqual(newestTen);
    expect(recentlyAdded([...many].reverse(), NOW).map((m) => m.id)).toEqual(newestTen);
    const shuffled = [many[7], many[12], many[0], many[3], many[13], many[9], many[1], many[5]];
    expect(recentlyAdded(shuffled, NOW).map((m) => m.id)).toEqual([100, 101, 103, 105, 107, 109, 112, 113]);
    expect(recentlyAdded([at(7, 1), at(6, 0.5), at(8, 1)], NOW).map((m) => m.id)).toEqual([6, 7, 8]);
  });

  it.each([
    [
      { media_type: "movie" as const, title: "Heat" },
      { route: "/movies", intent: { searchQuery: "Heat" } },
    ],
    [
      { media_type: "tv" as const, name: "Dark" },
      { route: "/series", intent: { searchQuery: "Dark" } },
    ],
    [{ media_type: "tv" as const }, { route: "/series", intent: { searchQuery: "Unknown" } }],
  ])("a trending title searches its view: %o", (item, expected) => {
    expect(trendingTarget(item)).toEqual(expected);
  });
});
