// The programme record as the guide store keeps it, the channel key it is
// filed under, and the per-source time shift applied when it is read.

export interface ProgrammeRecord {
  id: string;
  channelId: string;
  title: string;
  description: string;
  /** ISO-8601 UTC text once stored; a Date while being built. */
  start: string | Date;
  end: string | Date;
  timestamp: number;
}

const HOUR_MS = 3_600_000;
export const TIME_SHIFT_MIN = -12;
export const TIME_SHIFT_MAX = 14;

/** A playlist's guide time shift in whole hours, within −12..+14; anything else is 0. */
export function timeShiftHours(value: unknown): number {
  const hours = Number(value);
  if (!Number.isInteger(hours) || hours < TIME_SHIFT_MIN || hours > TIME_SHIFT_MAX) return 0;
  return hours;
}

export function timeOf(value: string | Date | number): number {
  if (value instanceof Date) return value.getTime();
  if (typeof value === "number") return value;
  return Date.parse(value);
}

/** The records with start and end moved by whole hours (a guide written in the wrong zone). */
export function shiftProgrammes(list: ProgrammeRecord[], hours: number): ProgrammeRecord[] {
  if (!hours) return list;
  const by = hours * HOUR_MS;
  return list.map((p) => ({
    ...p,
    start: new Date(timeOf(p.start) + by).toISOString(),
    end: new Date(timeOf(p.end) + by).toISOString(),
  }));
}

const KEY_FIELDS = ["epg_channel_id", "epgId", "name", "streamId", "stream_id", "id"] as const;

/** The first non-empty of the channel's guide id, name and stream ids, as text. */
export function normalizeChannelId(channel: Record<string, unknown>): string {
  for (const field of KEY_FIELDS) {
    const value = channel[field];
    if (value === undefined || value === null) continue;
    const text = String(value);
    if (text !== "") return text;
  }
  return "";
}
