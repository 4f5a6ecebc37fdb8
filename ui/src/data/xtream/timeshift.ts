// Catch-up of Xtream channels: which programmes a channel's archive still
// holds, and the panel's timeshift address that plays one from its start.
//
// A programme is offered once it has started (a running one plays from its
// beginning) and while its start lies inside the archive's days. The start in
// the address is written in the panel's own time zone (its server_info), or
// in local time when the panel names none or one this machine does not know.
import { type XtreamCredentials } from "./xtream-urls";

const MINUTE = 60_000;
const DAY = 24 * 60 * MINUTE;

export interface ProgrammeTimes {
  start: number;
  end: number;
}

/** A past programme asked for from a guide. */
export interface CatchUpProgramme extends ProgrammeTimes {
  title: string;
}

/** The time zone an account answer names (`server_info.timezone`), if any. */
export function panelTimeZone(account: unknown): string | undefined {
  const info = (account as { server_info?: { timezone?: unknown } } | null | undefined)?.server_info;
  const zone = typeof info?.timezone === "string" ? info.timezone.trim() : "";
  return zone || undefined;
}

/** The archive's length in days of a panel stream record; 0 when it keeps none. */
export function archiveDays(record: Readonly<Record<string, unknown>>): number {
  // Panels send both as numbers or as texts.
  if (Number(record.tv_archive) !== 1) return 0;
  const days = Number(record.tv_archive_duration);
  return Number.isFinite(days) && days > 0 ? days : 0;
}

/** True when the archive of `days` still holds the programme and it has started. */
export function isCatchUpOffered(programme: ProgrammeTimes, days: number, now: number): boolean {
  const { start, end } = programme;
  if (!(days > 0) || !Number.isFinite(start) || !Number.isFinite(end) || end <= start) return false;
  return start <= now && start >= now - days * DAY;
}

/** Whole minutes from start to end, rounded up (a panel cuts the recording at that length). */
export function durationMinutes(programme: ProgrammeTimes): number {
  return Math.max(1, Math.ceil((programme.end - programme.start) / MINUTE));
}

const pad = (n: number) => String(n).padStart(2, "0");

function zoneParts(time: number, timeZone: string): Record<string, string> | null {
  try {
    const format = new Intl.DateTimeFormat("en-US", {
      timeZone,
      hourCycle: "h23",
      year: "numeric",
      month: "2-digit",
      day: "2-digit",
      hour: "2-digit",
      minute: "2-digit",
    });
    return Object.fromEntries(format.formatToParts(new Date(time)).map((p) => [p.type, p.value]));
  } catch {
    return null; // a zone this machine does not know
  }
}

/** "YYYY-MM-DD:HH-MM" of a moment, in the panel's zone when it is known, else in local time. */
export function panelTimeText(time: number, timeZone?: string): string {
  const parts = timeZone ? zoneParts(time, timeZone) : null;
  if (parts) return `${parts.year}-${parts.month}-${parts.day}:${parts.hour}-${parts.minute}`;
  const d = new Date(time);
  return `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}:${pad(d.getHours())}-${pad(d.getMinutes())}`;
}

/** The panel's timeshift address of a programme on a stream. */
export function timeshiftUrl(
  c: XtreamCredentials,
  streamId: string | number,
  programme: ProgrammeTimes,
  timeZone?: string,
): string {
  const enc = encodeURIComponent;
  const minutes = durationMinutes(programme);
  const start = panelTimeText(programme.start, timeZone);
  return `${c.server}/timeshift/${enc(c.username)}/${enc(c.password)}/${minutes}/${start}/${streamId}.ts`;
}
