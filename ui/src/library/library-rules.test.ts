import { describe, expect, it } from "vitest";
import type { HistoryEntry } from "../state/types";
import {
  everyShownSelected,
  historyImage,
  keptSelection,
  progressShare,
  reorderWithinKind,
  sectionsOf,
  toggled,
  withAllShown,
  type KindFilter,
} from "./library-rules";
import { entry, fav } from "../test/library-entries";

const ids = (list: readonly { id: string }[]) => list.map((e) => e.id);

// Channels c1..c3 with movies between them, and a series at the end.
const mixed = [
  fav("c1", "channel"),
  fav("m1", "movie"),
  fav("c2", "channel"),
  fav("m2", "movie"),
  fav("c3", "channel"),
  fav("s1", "series"),
];

describe("sections", () => {
  it.each<[KindFilter, string[]]>([
    ["all", ["Live TV Channels:c1,c2,c3", "Movies:m1,m2", "TV Series:s1"]],
    ["movie", ["Movies:m1,m2"]],
    ["series", ["TV Series:s1"]],
  ])("under %s", (filter, expected) => {
    expect(sectionsOf(mixed, filter).map((s) => `${s.title}:${ids(s.entries)}`)).toEqual(expected);
  });

  it("leaves out a section without entries", () => {
    expect(sectionsOf([fav("m1", "movie")], "all").map((s) => s.kind)).toEqual(["movie"]);
    expect(sectionsOf([fav("m1", "movie")], "channel")).toEqual([]);
  });
});

describe("reordering within a kind", () => {
  it.each<[string, string, string | null, string[]]>([
    ["third channel before the first: movies keep their places", "c3", "c1", ["c3", "m1", "c1", "m2", "c2", "s1"]],
    ["first channel onto the last", "c1", "c3", ["c2", "m1", "c3", "m2", "c1", "s1"]],
    ["second movie before the first", "m2", "m1", ["c1", "m2", "c2", "m1", "c3", "s1"]],
    ["dropped on itself", "c2", "c2", ids(mixed)],
    ["dropped outside any card", "c2", null, ids(mixed)],
    ["dropped on another kind", "c1", "m1", ids(mixed)],
    ["unknown entry", "gone", "c1", ids(mixed)],
  ])("%s", (_, moved, over, expected) => {
    const result = reorderWithinKind(mixed, moved, over);
    expect(ids(result)).toEqual(expected);
    expect(result).toHaveLength(mixed.length);
  });
});

describe("history selection", () => {
  const history = [entry("c1", "channel"), entry("m1", "movie"), entry("m2", "movie"), entry("s1", "series")];
  const movies = sectionsOf(history, "movie").flatMap((s) => s.entries);

  it("selections made under one filter survive another filter's Select All and clicks", () => {
    let selected = withAllShown(new Set(), movies);
    expect([...selected]).toEqual(["m1", "m2"]);
    expect(everyShownSelected(selected, movies)).toBe(true);
    // Under "All" not every shown entry is selected, so "Select All" is offered again.
    expect(everyShownSelected(selected, history)).toBe(false);
    selected = toggled(selected, "s1");
    selected = toggled(selected, "m1");
    expect([...selected].sort()).toEqual(["m2", "s1"]);
  });

  it("drops ids of entries that are gone", () => {
    const kept = keptSelection(new Set(["m1", "gone", "s1"]), history);
    expect([...kept]).toEqual(["m1", "s1"]);
  });

  it("an empty list is never all selected", () => {
    expect(everyShownSelected(new Set(["x"]), [])).toBe(false);
  });
});

describe("history card image", () => {
  const sources = {
    channels: [{ name: "One", stream_id: 5, id: "ch-5", stream_icon: "chan.png" }],
    movies: [{ id: 1, name: "Film", stream_id: 11, stream_icon: "film.png" }],
    series: [{ id: 2, name: "Show", series_id: 21, cover: "show.png" }],
    favorites: [fav("f", "movie", { itemId: 99, logo: "fav-film.png" })],
  };
  it.each<[string, HistoryEntry, string | undefined]>([
    ["own logo first", entry("a", "movie", { itemId: 11, logo: "own.png" }), "own.png"],
    ["channel by id as text", entry("a", "channel", { itemId: "ch-5" }), "chan.png"],
    ["channel by stream id", entry("a", "channel", { itemId: 5 }), "chan.png"],
    ["movie from the store", entry("a", "movie", { itemId: "11" }), "film.png"],
    ["series cover", entry("a", "series", { itemId: 21 }), "show.png"],
    ["movie gone from the store but a favourite", entry("a", "movie", { itemId: 99 }), "fav-film.png"],
    ["nothing known", entry("a", "series", { itemId: 99 }), undefined],
  ])("%s", (_, item, expected) => {
    expect(historyImage(item, sources)).toBe(expected);
  });
});

describe("history card progress", () => {
  it.each<[string, Partial<HistoryEntry>, number]>([
    ["position over the reported duration", { type: "movie", progress: 1800, duration: 3600 }, 0.5],
    ["episode resume position first", { type: "series", progress: 10, resumePosition: 600, duration: 1200 }, 0.5],
    ["never past full", { type: "movie", progress: 4000, duration: 3600 }, 1],
    ["no duration: a movie's assumed two hours", { type: "movie", progress: 3600 }, 0.5],
    ["no duration: capped short of full", { type: "movie", progress: 99999 }, 0.95],
    ["no progress: no bar", { type: "movie", duration: 3600 }, 0],
    ["a channel has no bar without a duration", { type: "channel", progress: 100 }, 0],
  ])("%s", (_, fields, share) => {
    expect(progressShare(entry("a", fields.type ?? "movie", fields))).toBeCloseTo(share);
  });
});
