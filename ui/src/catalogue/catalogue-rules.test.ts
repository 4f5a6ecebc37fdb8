import { describe, expect, it } from "vitest";
import type { Favorite } from "../state/types";
import { drawnAfterScroll, favoriteIdsOf, lowerName, needsLoad, warmLowerNames } from "./catalogue-rules";

const catalogue = [{ category_id: "1" }, { category_id: 2 }];

describe("drawing limit", () => {
  it.each([
    ["far from the bottom", 100, 5000, { top: 0, height: 10_000, viewport: 800 }, 100],
    ["within 1000 px", 100, 5000, { top: 8300, height: 10_000, viewport: 800 }, 150],
    ["never past the list", 100, 120, { top: 8300, height: 10_000, viewport: 800 }, 120],
    ["a list already whole", 120, 120, { top: 8300, height: 10_000, viewport: 800 }, 120],
  ])("%s", (_, drawn, total, scroll, expected) => {
    expect(drawnAfterScroll(drawn, total, scroll)).toBe(expected);
  });
});

describe("category loading", () => {
  it.each([
    ["a covered category", "1", catalogue, false],
    ["a category the store lacks", "9", catalogue, true],
    ["the favourites", "favorites", [], false],
    ["all, with movies", "all", catalogue, false],
    ["all, without", "all", [], true],
  ])("%s", (_, category, items, expected) => {
    expect(needsLoad(category, items)).toBe(expected);
  });
});

describe("the favourite ids of the catalogue per source", () => {
  const favorite = (type: Favorite["type"], itemId: string | number, playlistId?: string): Favorite => ({
    id: `${type}-${itemId}-${playlistId ?? "any"}`,
    type,
    itemId,
    addedAt: "",
    ...(playlistId ? { playlistId } : {}),
  });
  const favorites = [
    favorite("movie", 1, "a"),
    favorite("movie", 2, "b"),
    favorite("movie", "3"), // kept before favourites carried their source
    favorite("series", 4, "a"),
    favorite("channel", 5, "a"),
  ];
  it.each([
    ["source a's movies, and the one kept for every source", "movie", "a", ["1", "3"]],
    ["source b's movies: never a's with its own ids", "movie", "b", ["2", "3"]],
    ["source a's series", "series", "a", ["4"]],
    ["no active source: only those kept for every source", "movie", null, ["3"]],
  ])("%s", (_, type, playlistId, expected) => {
    expect([...favoriteIdsOf(favorites, type, playlistId)].sort()).toEqual(expected);
  });
});

describe("lower-cased names made ahead of the first search", () => {
  /** Records that count how often their name is read. */
  const counted = (n: number) => {
    const reads = { count: 0 };
    const items = Array.from({ length: n }, (_, i) => ({
      get name() {
        reads.count += 1;
        return `Movie ${i}`;
      },
    }));
    return { items, reads };
  };

  it("makes every name once, in slices with a pause between them", async () => {
    const { items, reads } = counted(4500);
    let pauses = 0;
    await warmLowerNames(
      items,
      () => true,
      async () => void (pauses += 1),
    );
    expect(reads.count).toBe(4500);
    expect(pauses).toBe(3);
    expect(lowerName(items[4499])).toBe("movie 4499");
    expect(reads.count).toBe(4500);
  });

  it("stops when another list has come", async () => {
    const { items, reads } = counted(10_000);
    let wanted = true;
    await warmLowerNames(
      items,
      () => wanted,
      async () => void (wanted = false),
    );
    expect(reads.count).toBe(2000);
  });
});
