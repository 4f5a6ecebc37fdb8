import { describe, expect, it } from "vitest";
import { drawnAfterScroll, needsLoad } from "./catalogue-rules";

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
