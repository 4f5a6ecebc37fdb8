// Where the timeline draws things: a day of 48 half-hour columns, 200 pixels
// each; blocks placed by their times, and per row only the blocks that a
// horizontal range shows (found by binary search, never by walking the day).
import type { ViewProgramme } from "./guide-programmes";

export const SLOT_MINUTES = 30;
export const SLOT_PX = 200;
export const SLOT_COUNT = 48;
export const DAY_PX = SLOT_PX * SLOT_COUNT;
export const MIN_BLOCK_PX = 60;
const MINUTE = 60_000;

const pixelsOf = (ms: number) => (ms / MINUTE / SLOT_MINUTES) * SLOT_PX;

/** "00:00" … "23:30". */
export const SLOT_LABELS: readonly string[] = Array.from({ length: SLOT_COUNT }, (_, i) => {
  const minutes = i * SLOT_MINUTES;
  return `${String(Math.floor(minutes / 60)).padStart(2, "0")}:${String(minutes % 60).padStart(2, "0")}`;
});

export interface Box {
  left: number;
  width: number;
}

/** A block's place in the day; times that do not parse give 0 and 100. */
export function blockBox(start: number, end: number, dayStart: number): Box {
  if (!Number.isFinite(start) || !Number.isFinite(end)) return { left: 0, width: 100 };
  // The 2-pixel gap keeps neighbours apart; the minimum keeps a title readable.
  return { left: pixelsOf(start - dayStart), width: Math.max(MIN_BLOCK_PX, pixelsOf(end - start) - 2) };
}

/** Local midnight of the day holding `time`. */
export function midnightOf(time: number): number {
  const day = new Date(time);
  day.setHours(0, 0, 0, 0);
  return day.getTime();
}

export function addDays(dayStart: number, days: number): number {
  const day = new Date(dayStart);
  day.setDate(day.getDate() + days);
  return day.getTime();
}

/** The horizontal offset the rows scroll to: the current time less 400 pixels, at least 0. */
export function scrollTargetFor(now: number): number {
  return Math.max(0, pixelsOf(now - midnightOf(now)) - 400);
}

/** The current-time line on the selected day, or null on another day. */
export function nowLineOffset(now: number, dayStart: number): number | null {
  return midnightOf(now) === dayStart ? pixelsOf(now - dayStart) : null;
}

export interface Block extends Box {
  programme: ViewProgramme | null;
}

export interface RowBlocks {
  blocks: Block[];
  /** Running maximum of the blocks' right edges, for the binary search. */
  reach: number[];
}

const isCatchUpCopy = (title: string) => /timeshift|catch-?up/i.test(title);

/** The programmes that overlap the day, without the panel's catch-up copies, in start order. */
export function programmesOfDay(list: readonly ViewProgramme[], dayStart: number): ViewProgramme[] {
  const dayEnd = addDays(dayStart, 1);
  return list
    .filter((p) => p.start < dayEnd && p.end > dayStart && !isCatchUpCopy(p.title))
    .sort((a, b) => a.start - b.start);
}

/** A row's blocks; a channel without programmes that day gets one block across it. */
export function rowBlocks(list: readonly ViewProgramme[], dayStart: number): RowBlocks {
  const day = programmesOfDay(list, dayStart);
  const blocks: Block[] =
    day.length === 0
      ? [{ left: 0, width: DAY_PX, programme: null }]
      : day.map((p) => ({ ...blockBox(p.start, p.end, dayStart), programme: p }));
  let reach = -Infinity;
  return { blocks, reach: blocks.map((b) => (reach = Math.max(reach, b.left + b.width))) };
}

/** The drawn range moves in steps, so a scroll redraws rows only now and then. */
export const RANGE_STEP = 200;
/** Drawn beyond each side of the visible range; a frame of fast scrolling stays inside it. */
export const RANGE_MARGIN = 400;

/**
 * The offsets whose blocks a row draws, for a scroll position and the width of
 * the programmes' part of the view: the visible range with a margin, widened
 * to whole steps.
 */
export function drawnRange(scrollLeft: number, width: number): [number, number] {
  const from = Math.floor(Math.max(0, scrollLeft - RANGE_MARGIN) / RANGE_STEP) * RANGE_STEP;
  const to = Math.ceil((scrollLeft + Math.max(0, width) + RANGE_MARGIN) / RANGE_STEP) * RANGE_STEP;
  return [from, Math.min(to, DAY_PX)];
}

/** The blocks that show between two offsets. */
export function blocksInRange(row: RowBlocks, from: number, to: number): Block[] {
  let low = 0;
  let high = row.blocks.length;
  while (low < high) {
    const mid = (low + high) >> 1;
    if (row.reach[mid] < from) low = mid + 1;
    else high = mid;
  }
  const shown: Block[] = [];
  for (let i = low; i < row.blocks.length && row.blocks[i].left < to; i++) {
    const block = row.blocks[i];
    if (block.left + block.width >= from) shown.push(block);
  }
  return shown;
}
