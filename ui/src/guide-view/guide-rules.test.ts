import { describe, expect, it } from "vitest";
import type { ViewProgramme } from "./guide-programmes";
import { clockTime, guideCategories, guideChannels, listCard, readViewMode, searchChannels } from "./guide-rules";

const at = (hours: number, minutes = 0, days = 0) => new Date(2025, 2, 3 + days, hours, minutes).getTime();
const prog = (title: string, start: number, end: number, description = ""): ViewProgramme => ({
  id: title,
  title,
  description,
  start,
  end,
});

describe("guide view rules", () => {
  it.each([
    ["list", "list"],
    ["timeline", "timeline"],
    ["grid", "timeline"],
    [null, "timeline"],
  ] as const)("a stored view mode of %j opens %s", (stored, mode) => expect(readViewMode(stored)).toBe(mode));

  it.each([
    ["a morning time", at(10, 5), "10:05 AM"],
    ["midnight", at(0), "12:00 AM"],
    ["an evening time", at(21, 30), "09:30 PM"],
    ["a time that did not parse", Number.NaN, "Invalid Date"],
  ])("writes %s as %j", (_, time, text) => expect(clockTime(time)).toBe(text));

  it("lists live channels less hidden and locked categories, categories in order of first appearance", () => {
    const channels = [
      { name: "News 1", stream_id: 1, category_id: "1", category_name: "News" },
      { name: "Film", stream_id: 2, category_id: "9", category_name: "Movies", stream_type: "movie" },
      { name: "Kids 1", stream_id: 3, category_id: "2", category_name: "Kids" },
      { name: "Adult", stream_id: 4, category_id: "3", category_name: "Late" },
      { name: "Hidden", stream_id: 5, category_id: "4", group: "Secret" },
      { name: "No group", stream_id: 6 },
      { name: "News 2", stream_id: 7, category_id: "1", category_name: "News", stream_type: "live" },
    ];
    const rules = {
      filters: {
        hiddenCategories: ["Secret"],
        hiddenVodCategories: [],
        hiddenSeriesCategories: [],
        hiddenChannels: [],
      },
      lockedCategories: ["3"],
      isParentalLocked: true,
    };
    const listed = guideChannels(channels, rules);
    expect(listed.map((c) => c.name)).toEqual(["News 1", "Kids 1", "No group", "News 2"]);
    expect(guideCategories(listed, [])).toEqual([
      { name: "News", count: 2 },
      { name: "Kids", count: 1 },
      { name: "Uncategorized", count: 1 },
    ]);
    expect(guideCategories(listed, ["Kids", "Gone"])).toEqual([{ name: "Kids", count: 1 }]);
    expect(guideCategories(listed, ["Gone"])).toHaveLength(3);
    expect(guideChannels(channels, { ...rules, isParentalLocked: false }).map((c) => c.name)).toContain("Adult");
  });

  it("searches channel names and programme titles and descriptions, ignoring case", () => {
    const channels = [
      { name: "BBC One", stream_id: 1 },
      { name: "CNN", stream_id: 2 },
      { name: "Arte", stream_id: 3 },
    ];
    const programmes: Record<string, ViewProgramme[]> = {
      CNN: [prog("Newsroom", at(9), at(10))],
      Arte: [prog("Film", at(9), at(10), "A BBC co-production")],
    };
    const names = (text: string) => searchChannels(channels, text, (c) => programmes[c.name] ?? []).map((c) => c.name);
    expect(names("bbc")).toEqual(["BBC One", "Arte"]);
    expect(names("NEWSROOM")).toEqual(["CNN"]);
    expect(names("")).toEqual(["BBC One", "CNN", "Arte"]);
  });

  it("shows the programme running now and the next four hours of the day in the list", () => {
    const list = [
      prog("Yesterday", at(22, 0, -1), at(23, 0, -1)),
      prog("Morning", at(9), at(10)),
      prog("Now", at(10), at(11)),
      prog("Soon", at(11), at(12)),
      prog("At the edge", at(14, 15), at(15)),
      prog("Too late", at(14, 30), at(15)),
      prog("Tomorrow", at(0, 30, 1), at(1, 0, 1)),
    ];
    const card = listCard(list, at(0), at(0, 0, 1), at(10, 15));
    expect(card.day.map((p) => p.title)).toEqual(["Morning", "Now", "Soon", "At the edge", "Too late"]);
    expect(card.live?.title).toBe("Now");
    expect(card.upcoming.map((p) => p.title)).toEqual(["Soon", "At the edge"]);
    expect(listCard(list, at(0), at(0, 0, 1), at(12, 30)).live).toBeNull();
    // Ten past midnight: the programme that began at 23:30 the day before is the live one.
    const late = prog("Late film", at(23, 30, -1), at(1, 0));
    const night = listCard([late, ...list], at(0), at(0, 0, 1), at(0, 10));
    expect(night.live?.title).toBe("Late film");
    expect(night.day.map((p) => p.title)).not.toContain("Late film");
  });
});
