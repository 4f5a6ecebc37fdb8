import { describe, expect, it } from "vitest";
import { startPosition } from "./watch-rules";
import type { HistoryEntry } from "../state/types";

const entry = (itemId: string | number, progress: number, type = "movie"): HistoryEntry => ({
  id: `h${itemId}`,
  type,
  itemId,
  progress,
  watchedAt: "2026-01-01T00:00:00Z",
});

describe("start position", () => {
  const history = [entry(7, 30), entry(8, 29), entry(9, 600, "series")];
  it.each([
    ["the history's 30 s", "7", undefined, 30],
    ["nothing below 30 s", "8", undefined, undefined],
    ["another kind's entry ignored", "9", undefined, undefined],
    ["the intent's position first", "7", 95, 95],
    ["an intent below 30 s starts at 0", "7", 12, undefined],
  ])("%s", (_, id, resume, expected) => {
    expect(startPosition(id, history, resume)).toBe(expected);
  });
});
