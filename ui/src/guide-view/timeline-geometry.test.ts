import { describe, expect, it } from "vitest";
import type { ViewProgramme } from "./guide-programmes";
import {
  blockBox,
  blocksInRange,
  DAY_PX,
  drawnRange,
  nowLineOffset,
  rowBlocks,
  scrollTargetFor,
  SLOT_LABELS,
} from "./timeline-geometry";

const day = new Date(2025, 2, 3).getTime();
const at = (hours: number, minutes = 0, days = 0) => new Date(2025, 2, 3 + days, hours, minutes).getTime();
const prog = (title: string, start: number, end: number): ViewProgramme => ({
  id: `${title}-${start}`,
  title,
  description: "",
  start,
  end,
});

describe("timeline geometry", () => {
  it.each([
    [5, 60],
    [15, 98],
    [30, 198],
    [90, 598],
  ])("a %i-minute programme is %i pixels wide", (minutes, width) => {
    expect(blockBox(at(10), at(10, minutes), day)).toEqual({ left: 4000, width });
  });

  it("places a block with unreadable times at 0, 100 pixels wide", () => {
    expect(blockBox(Number.NaN, at(11), day)).toEqual({ left: 0, width: 100 });
  });

  it("draws a programme from 23:00 to 01:00 on both days it touches", () => {
    const late = prog("Late Film", at(23), at(1, 0, 1));
    expect(rowBlocks([late], day).blocks).toEqual([{ left: 9200, width: 798, programme: late }]);
    expect(rowBlocks([late], at(0, 0, 1)).blocks).toEqual([{ left: -400, width: 798, programme: late }]);
    expect(rowBlocks([late], at(0, 0, 2)).blocks).toEqual([{ left: 0, width: DAY_PX, programme: null }]);
  });

  it("passes over the panel's catch-up copies, and a row without programmes gets one block across the day", () => {
    const list = [
      prog("Catch-Up: News", at(9), at(10)),
      prog("News (TIMESHIFT)", at(9), at(10)),
      prog("News", at(9), at(10)),
    ];
    expect(rowBlocks(list, day).blocks.map((b) => b.programme?.title)).toEqual(["News"]);
    expect(rowBlocks([prog("CATCHUP", at(9), at(10))], day).blocks).toEqual([
      { left: 0, width: DAY_PX, programme: null },
    ]);
  });

  it.each([
    [10, 0, 3600],
    [0, 30, 0],
    [23, 30, 9000],
  ])("at %i:%i the rows scroll to %i", (hours, minutes, offset) => {
    expect(scrollTargetFor(at(hours, minutes))).toBe(offset);
  });

  it("draws the current-time line on today only", () => {
    expect(nowLineOffset(at(10, 15), day)).toBe(4100);
    expect(nowLineOffset(at(10, 15, 1), day)).toBeNull();
  });

  it("finds the blocks of a range, including a long one that began before it", () => {
    const halfHours = Array.from({ length: 48 }, (_, i) =>
      prog(`p${i}`, day + i * 1_800_000, day + (i + 1) * 1_800_000),
    );
    const row = rowBlocks([prog("All morning", at(0), at(12)), ...halfHours], day);
    expect(blocksInRange(row, 4000, 4400).map((b) => b.programme?.title)).toEqual(["All morning", "p20", "p21"]);
    expect(blocksInRange(row, 9500, 9700).map((b) => b.programme?.title)).toEqual(["p47"]);
  });

  it.each([
    ["at the start", 0, 1000, [0, 1400]],
    ["a little in", 150, 1000, [0, 1600]],
    ["a whole step in", 600, 1000, [200, 2000]],
    ["between steps: widened to whole steps", 650, 1030, [200, 2200]],
    ["at the end of the day", DAY_PX - 1000, 1000, [DAY_PX - 1400, DAY_PX]],
    ["no width yet", 0, -50, [0, 400]],
  ])("draws the blocks of a range with a margin, %s", (_, scrollLeft, width, range) => {
    expect(drawnRange(scrollLeft, width)).toEqual(range);
  });

  it("draws at least a margin beyond both sides of what shows, wherever the rows are scrolled", () => {
    for (let left = 0; left <= DAY_PX - 900; left += 37) {
      const [from, to] = drawnRange(left, 900);
      expect(from).toBeLessThanOrEqual(Math.max(0, left - 400));
      expect(to).toBeGreaterThanOrEqual(Math.min(DAY_PX, left + 900 + 400));
    }
  });

  it("labels the 48 half hours", () => {
    expect([SLOT_LABELS[0], SLOT_LABELS[1], SLOT_LABELS[47], SLOT_LABELS.length]).toEqual([
      "00:00",
      "00:30",
      "23:30",
      48,
    ]);
  });
});
