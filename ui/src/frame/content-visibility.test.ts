import { describe, expect, it } from "vitest";
import {
  isChannelHidden,
  isMovieCategoryHidden,
  isSeriesCategoryHidden,
  type VisibilityRules,
} from "./content-visibility";

const rules = (locked: boolean): VisibilityRules => ({
  filters: {
    hiddenCategories: ["10", "Kids"],
    hiddenVodCategories: ["20"],
    hiddenSeriesCategories: ["30"],
    hiddenChannels: ["7"],
  },
  lockedCategories: ["11", "21", "31"],
  isParentalLocked: locked,
});

describe("content visibility", () => {
  it.each([
    ["hidden channel id (number)", 7, "1", undefined, true],
    ["hidden category id", 1, 10, undefined, true],
    ["hidden by category name", 1, "5", "Kids", true],
    ["M3U group name as id", 1, "Kids", undefined, true],
    ["locked category", 1, "11", undefined, true],
    ["visible", 1, "12", "News", false],
  ])("channel: %s", (_n, id, cat, name, hidden) => {
    expect(isChannelHidden(rules(true), id, cat, name)).toBe(hidden);
  });

  it("lets locked categories through once unlocked", () => {
    expect(isChannelHidden(rules(false), 1, "11")).toBe(false);
    expect(isMovieCategoryHidden(rules(false), "21")).toBe(false);
    expect(isMovieCategoryHidden(rules(true), "21")).toBe(true);
    expect(isMovieCategoryHidden(rules(false), 20)).toBe(true);
    expect(isSeriesCategoryHidden(rules(true), "31")).toBe(true);
    expect(isSeriesCategoryHidden(rules(false), "30")).toBe(true);
    expect(isSeriesCategoryHidden(rules(false), "20")).toBe(false);
  });
});
