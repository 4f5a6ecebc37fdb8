import { beforeEach, describe, expect, it } from "vitest";
import { appStore } from "../state/app-store";
import type { Favorite } from "../state/types";
import { MOVIES, SERIES, toggleFavorite } from "./catalogue-kinds";

const favorite = (id: string, type: Favorite["type"], itemId: number, playlistId: string): Favorite => ({
  id,
  type,
  itemId,
  addedAt: "",
  playlistId,
});

describe("starring a movie or a series in one of two sources", () => {
  beforeEach(() => {
    appStore.setState({ activePlaylistId: "b", favorites: [] });
  });

  it.each([
    ["movie", () => toggleFavorite(MOVIES, { id: 7, stream_id: 7, name: "Heat" })],
    ["series", () => toggleFavorite(SERIES, { id: 7, series_id: 7, name: "Lost" })],
  ] as const)("un-starring a %s removes this source's favourite, never another's with the same id", (type, toggle) => {
    appStore.setState({ favorites: [favorite("theirs", type, 7, "a"), favorite("mine", type, 7, "b")] });
    toggle();
    expect(appStore.getState().favorites.map((f) => f.id)).toEqual(["theirs"]);
  });

  it("starring an item another source has starred adds this source's own favourite", () => {
    appStore.setState({ favorites: [favorite("theirs", "movie", 7, "a")] });
    toggleFavorite(MOVIES, { id: 7, stream_id: 7, name: "Heat" });
    expect(appStore.getState().favorites.map((f) => [f.itemId, f.playlistId])).toEqual([
      [7, "a"],
      [7, "b"],
    ]);
  });
});
