import { describe, expect, it } from "vitest";
import { mayOpen, type AccessState, type AccessSubject } from "./content-access";

const state = (changes: Partial<AccessState> = {}): AccessState => ({
  isParentalLocked: true,
  lockedCategories: ["7", "Adults"],
  activePlaylistId: "a",
  channels: [
    { stream_id: 70, id: 70, name: "Late", category_id: "7" },
    { stream_id: 10, id: 10, name: "News", category_id: "1" },
  ],
  movies: [{ id: 80, stream_id: 80, name: "Film", category_id: "7" }],
  series: [{ id: 90, series_id: 90, name: "Show", category_id: "7" }],
  ...changes,
});

describe("may an item be shown or played now", () => {
  it.each<[string, AccessSubject, Partial<AccessState>, boolean]>([
    ["a channel row of a locked Xtream category", { id: "70", category_id: "7", group: "Late Night" }, {}, false],
    ["a playlist channel of a locked group", { id: "3", group: "Adults" }, {}, false],
    ["a library record that keeps its category", { type: "channel", itemId: "5", categoryId: "7" }, {}, false],
    [
      "an older favourite, found in the source's channels",
      { type: "channel", itemId: "70", playlistId: "a" },
      {},
      false,
    ],
    ["an older movie entry, found in the source's movies", { type: "movie", itemId: 80 }, {}, false],
    ["an older series entry, found in the source's series", { type: "series", itemId: "90" }, {}, false],
    ["a channel of an open category", { id: "10", category_id: "1" }, {}, true],
    [
      "the same id in another source is not looked up here",
      { type: "channel", itemId: "70", playlistId: "b" },
      {},
      true,
    ],
    ["anything while the lock is off", { id: "70", category_id: "7" }, { isParentalLocked: false }, true],
    ["anything with no category locked", { id: "3", group: "Adults" }, { lockedCategories: [] }, true],
  ])("%s", (_name, item, changes, expected) => {
    expect(mayOpen(item, state(changes))).toBe(expected);
  });
});
