import { describe, expect, it } from "vitest";
import {
  createPlayGuard,
  episodeByNumber,
  episodeResume,
  firstEpisode,
  historyName,
  nextEpisode,
  previousEpisode,
  seasonKeys,
  seasonLabel,
  seasonsOf,
  type Episode,
} from "./episode-rules";
import type { HistoryEntry } from "../state/types";

const ep = (id: number, num: number | string, title = ""): Episode => ({ id, episode_num: num, title });

// Keys as a panel sends them: text order, and episodes out of order in season 2.
const seasons = seasonsOf({
  episodes: {
    "10": [ep(101, 1)],
    "1": [ep(11, 1), ep(12, 2)],
    "2": [ep(22, 2), ep(21, 1)],
    "3": [ep(31, 1), ep(32, 2)],
    "4": [],
  },
});

const ref = (season: string, id: number) => ({ season, episode: seasons[season].find((e) => e.id === id)! });
const ids = (r: { season: string; episode: Episode } | null) => (r ? [r.season, r.episode.id] : null);

describe("seasons and episodes", () => {
  it("orders seasons by number and episodes by their number, leaving out empty seasons", () => {
    expect(seasonKeys(seasons)).toEqual(["1", "2", "3", "10"]);
    expect(seasons["2"].map((e) => e.id)).toEqual([21, 22]);
    expect(ids(firstEpisode(seasons))).toEqual(["1", 11]);
    expect(firstEpisode(seasonsOf({ episodes: [] }))).toBeNull();
  });

  it("reads the list-of-seasons form some panels send", () => {
    const listed = seasonsOf({ episodes: [[{ ...ep(5, 1), season: 1 }], [{ ...ep(6, 1), season: 2 }]] });
    expect(seasonKeys(listed)).toEqual(["1", "2"]);
    expect(seasonsOf(null)).toEqual({});
  });

  it.each([
    ["next within a season", nextEpisode, ref("1", 11), ["1", 12]],
    ["next after a season's last: the next season's first", nextEpisode, ref("2", 22), ["3", 31]],
    ["next skips to season 10 after 3", nextEpisode, ref("3", 32), ["10", 101]],
    ["none after the last season", nextEpisode, ref("10", 101), null],
    ["previous within a season", previousEpisode, ref("2", 22), ["2", 21]],
    ["previous before a season's first: the previous season's last", previousEpisode, ref("3", 31), ["2", 22]],
    ["none before the first", previousEpisode, ref("1", 11), null],
  ])("%s", (_, move, current, expected) => {
    expect(ids(move(seasons, current))).toEqual(expected);
  });

  it("labels seasons and finds an auto-play's episode by its number as text", () => {
    expect([seasonLabel("1", 1), seasonLabel("10", 3)]).toEqual(["Season 1 (1 episode)", "Season 10 (3 episodes)"]);
    expect(episodeByNumber(seasons, "2", "2")?.id).toBe(22);
    expect(episodeByNumber(seasons, "9", "1")).toBeNull();
  });
});

describe("resume position of an episode", () => {
  const entry = (name: string, fields: Partial<HistoryEntry> = {}): HistoryEntry => ({
    id: "h",
    type: "series",
    itemId: 7,
    name,
    watchedAt: "",
    ...fields,
  });
  const e1 = ep(11, 1, "Pilot");
  it.each([
    ["the entry's resume position", entry("Show - S1E1 - Pilot", { progress: 50, resumePosition: 612 }), 612],
    ["else its progress", entry("Show - S1E1 - Pilot", { progress: 50 }), 50],
    ["another episode's entry", entry("Show - S1E2 - Two", { resumePosition: 612 }), 0],
    ["S1E10 is not S1E1", entry("Show - S1E10 - Ten", { resumePosition: 612 }), 0],
    ["another source's series", entry("Show - S1E1 - Pilot", { resumePosition: 612, playlistId: "other" }), 0],
    ["an entry without a mark", entry("Show", { progress: 99 }), 0],
  ])("%s", (_, history, expected) => {
    expect(episodeResume([history], "7", "1", e1, "mine")).toBe(expected);
  });

  it("names an episode in the history by series, mark and title", () => {
    expect(historyName("Show", "1", e1)).toBe("Show - S1E1 - Pilot");
    expect(historyName("Show", "10", ep(3, 4))).toBe("Show - S10E4 - Episode 4");
  });
});

describe("play guard", () => {
  it("lets one of two requests within 2 s through, and the next after 2 s", () => {
    const allow = createPlayGuard();
    expect([1000, 2500, 2999, 3000].map(allow)).toEqual([true, false, false, true]);
  });
});
