import { describe, expect, it } from "vitest";
import { clockText, isReusable, slotProgramme, slotStarts } from "./mini-guide-rules";

const at = (h: number, m: number) => new Date(2026, 2, 15, h, m).getTime();
const show = (title: string, from: [number, number], to: [number, number]) => ({
  title,
  start: new Date(at(...from)).toISOString(),
  end: new Date(at(...to)).toISOString(),
});

describe("mini guide slots", () => {
  it.each([
    [at(10, 44), "10:30"],
    [at(10, 59), "10:30"],
    [at(10, 0), "10:00"],
    [at(23, 45), "23:30"],
  ])("start from the current half hour (%#)", (now, first) => {
    const slots = slotStarts(now);
    expect(slots).toHaveLength(8);
    expect(clockText(slots[0])).toBe(first);
    expect(slots[7] - slots[0]).toBe(7 * 30 * 60_000);
  });

  it("at 10:44 run 10:30 to 14:00", () => {
    expect(slotStarts(at(10, 44)).map(clockText)).toEqual([
      "10:30",
      "11:00",
      "11:30",
      "12:00",
      "12:30",
      "13:00",
      "13:30",
      "14:00",
    ]);
  });
});

describe("mini guide cells", () => {
  const list = [
    show("Catch-Up: Yesterday's News", [9, 0], [13, 0]),
    show("Morning", [10, 0], [12, 0]),
    show("Lunch", [12, 0], [12, 45]),
  ];
  it.each([
    ["a long programme fills every slot it overlaps", at(10, 30), "Morning"],
    ["", at(11, 0), "Morning"],
    ["", at(11, 30), "Morning"],
    ["the next one starts at the slot's start", at(12, 0), "Lunch"],
    ["a programme ending inside the slot", at(12, 30), "Lunch"],
    ["nothing overlapping", at(13, 0), null],
    ["catch-up recordings are passed over", at(9, 0), null],
  ])("%s", (_, slot, title) => {
    expect(slotProgramme(list, slot)?.title ?? null).toBe(title);
  });

  it.each(["TIMESHIFT replay", "CatchUp", "catch-up"])("skip %s in any letter case", (title) => {
    const shown = slotProgramme([show(title, [10, 0], [11, 0]), show("Live", [10, 15], [11, 0])], at(10, 30));
    expect(shown?.title).toBe("Live");
  });

  it("show nothing for a channel without programmes", () => {
    expect(slotProgramme(undefined, at(10, 30))).toBeNull();
  });
});

describe("reusing the category's data", () => {
  const now = at(12, 0);
  it.each([
    ["fresh with programmes", { channelIds: ["a"], cachedAt: now - 4 * 60_000 }, true],
    ["five minutes old", { channelIds: ["a"], cachedAt: now - 5 * 60_000 }, false],
    ["fresh but empty", { channelIds: [], cachedAt: now }, false],
    ["nothing stored", null, false],
  ])("%s", (_, entry, reused) => {
    expect(isReusable(entry, now)).toBe(reused);
  });
});
