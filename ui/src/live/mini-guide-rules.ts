// The mini guide's pure rules: its time slots, the programme of a cell, when
// the data it has is still good, and the colours of its rows.
import { timeOf } from "../data/guide/programmes";

export const SLOT_COUNT = 8;
export const SLOT_MS = 30 * 60_000;
/** Data of the category younger than this is kept when the guide opens again. */
export const REUSE_MS = 5 * 60_000;
/** Programmes with these words are the panel's recordings of past shows, not the schedule. */
const RECORDING_WORDS = ["timeshift", "catch-up", "catchup"];

export interface SlotProgramme {
  title: string;
  start: string | Date | number;
  end: string | Date | number;
}

/** Eight half-hour slot starts, the first at the current time rounded down to the half hour (local time). */
export function slotStarts(now: number): number[] {
  const first = new Date(now);
  first.setMinutes(first.getMinutes() < 30 ? 0 : 30, 0, 0);
  return Array.from({ length: SLOT_COUNT }, (_, i) => first.getTime() + i * SLOT_MS);
}

/** The first programme overlapping the slot, passing over catch-up recordings. */
export function slotProgramme<P extends SlotProgramme>(
  programmes: readonly P[] | undefined,
  slotStart: number,
): P | null {
  const slotEnd = slotStart + SLOT_MS;
  for (const p of programmes ?? []) {
    if (!(timeOf(p.start) < slotEnd && timeOf(p.end) > slotStart)) continue;
    const title = (p.title ?? "").toLowerCase();
    if (RECORDING_WORDS.some((word) => title.includes(word))) continue;
    return p;
  }
  return null;
}

/** Two-digit hour and minute. */
export function clockText(time: string | Date | number): string {
  const date = new Date(timeOf(time));
  return `${String(date.getHours()).padStart(2, "0")}:${String(date.getMinutes()).padStart(2, "0")}`;
}

/** The category the guide files its data under: the first channel's category name, else its group. */
export function guideCategory(channels: readonly { category_name?: string; group?: string }[]): string | null {
  const first = channels[0];
  if (!first) return null;
  return first.category_name || first.group || null;
}

/** The memory store's entry is good enough to keep: it holds programmes and is younger than 5 minutes. */
export function isReusable(entry: { channelIds: readonly string[]; cachedAt: number } | null, now: number): boolean {
  return !!entry && entry.channelIds.length > 0 && now - entry.cachedAt < REUSE_MS;
}

/** Row colours, cycled: dark tints that keep light text readable. */
export const ROW_PALETTE = [
  "#1e293b",
  "#1f2a44",
  "#23304a",
  "#1c3a3a",
  "#2a2440",
  "#332433",
  "#2d2a1e",
  "#1e3326",
  "#302226",
  "#22313f",
] as const;

export const rowColour = (index: number) => ROW_PALETTE[index % ROW_PALETTE.length];
