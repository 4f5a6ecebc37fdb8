import { describe, expect, it } from "vitest";
import type { Favorite, HistoryEntry, Playlist } from "../../state/types";
import { openTarget } from "./open-entry";
import { entry, fav } from "../../test/library-entries";

describe("opening an entry", () => {
  const playlists = [{ id: "p1" }, { id: "p2" }] as Playlist[];

  it.each<[string, Favorite | HistoryEntry, unknown]>([
    [
      "channel: plays with its record",
      entry("h", "channel", { itemId: "7", playlistId: "p1", streamId: 7, url: "http://x/7.ts", group: "News" }),
      {
        route: "/live-tv",
        intent: {
          playChannelId: "7",
          channelData: { id: "7", name: "h", logo: undefined, group: "News", streamId: 7, url: "http://x/7.ts" },
        },
      },
    ],
    [
      "movie: plays from where it stopped",
      entry("h", "movie", { itemId: 11, progress: 95, playlistId: "p1" }),
      { route: "/movies", intent: { playMovieId: 11, resumeProgress: 95 } },
    ],
    ["movie favourite: plays", fav("f", "movie", { itemId: 11 }), { route: "/movies", intent: { playMovieId: 11 } }],
    [
      "episode in the history: its marked episode at its position",
      entry("h", "series", { itemId: 21, name: "Show - S02E10", progress: 40, resumePosition: 300 }),
      {
        route: "/series",
        intent: { openSeriesId: 21, autoPlaySeason: "2", autoPlayEpisode: "10", resumeProgress: 300 },
      },
    ],
    [
      "series without a mark",
      entry("h", "series", { itemId: 21, name: "Show" }),
      { route: "/series", intent: { openSeriesId: 21 } },
    ],
    [
      "another source's entry switches to that source",
      entry("h", "movie", { itemId: 11, playlistId: "p2" }),
      { route: "/movies", intent: { playMovieId: 11 }, switchTo: "p2" },
    ],
  ])("%s", (_, item, expected) => {
    expect(openTarget(item, "p1", playlists)).toEqual({ kind: "open", ...(expected as object) });
  });

  it.each<[string, Favorite | HistoryEntry, unknown]>([
    ["movie", entry("h", "movie", { itemId: 11, progress: 95 }), { openMovieId: 11 }],
    ["series", entry("h", "series", { itemId: 21, name: "Show - S01E02" }), { openSeriesId: 21 }],
    ["channel: plays", fav("f", "channel", { itemId: "7" }), { playChannelId: "7" }],
  ])("the card itself opens the details of a %s", (_, item, intent) => {
    const target = openTarget(item, "p1", playlists, "details");
    expect(target.kind === "open" && target.intent).toMatchObject(intent as object);
  });

  it("an entry whose source is gone is not offered under the active source", () => {
    const target = openTarget(entry("h", "movie", { itemId: 11, playlistId: "p9" }), "p1", playlists);
    expect(target.kind).toBe("unavailable");
  });
});
