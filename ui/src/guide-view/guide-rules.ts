// The guide view's rules: which channels and categories it lists, the search,
// what the list mode shows, the stored view mode and the texts of times.
import { normalizeChannelId } from "../data/guide/programmes";
import { archiveDays, isCatchUpOffered } from "../data/xtream/timeshift";
import { isChannelHidden, type VisibilityRules } from "../frame/content-visibility";
import type { ChannelRecord } from "../state/types";
import type { ViewProgramme } from "./guide-programmes";

export type GuideChannel = ChannelRecord;
export type ViewMode = "timeline" | "list";

export const VIEW_MODE_KEY = "epg_view_mode";
export const PANEL_WIDTH_KEY = "epgCategoryPanelWidth";
const HOUR = 3_600_000;

/** Anything but "list" (an older "grid", a typo) opens the timeline. */
export function readViewMode(stored: string | null): ViewMode {
  return stored === "list" ? "list" : "timeline";
}

export const categoryOf = (c: GuideChannel) => String(c.category_name || c.group || "Uncategorized");
export const channelKey = (c: GuideChannel) => normalizeChannelId(c);
export const channelPlayId = (c: GuideChannel) => (c.id ?? c.stream_id) as string | number;

/** Live channels (or of no kind) less the hidden and, while locked, the locked ones. */
export function guideChannels(channels: readonly GuideChannel[], rules: VisibilityRules): GuideChannel[] {
  return channels.filter(
    (c) =>
      (c.stream_type === undefined || c.stream_type === "live") &&
      !isChannelHidden(rules, c.stream_id ?? c.id, c.category_id, categoryOf(c)),
  );
}

export interface GuideCategory {
  name: string;
  count: number;
}

/** Category names in order of first appearance, narrowed to the auto-load ones when any are present. */
export function guideCategories(channels: readonly GuideChannel[], autoLoad: readonly string[]): GuideCategory[] {
  const counts = new Map<string, number>();
  for (const c of channels) counts.set(categoryOf(c), (counts.get(categoryOf(c)) ?? 0) + 1);
  const all = [...counts].map(([name, count]) => ({ name, count }));
  const wanted = new Set(autoLoad);
  const picked = all.filter((c) => wanted.has(c.name));
  return picked.length > 0 ? picked : all;
}

/** Channels whose name, or one of whose programmes' title or description, holds the text. */
export function searchChannels(
  channels: readonly GuideChannel[],
  text: string,
  programmesOf: (c: GuideChannel) => readonly ViewProgramme[],
): GuideChannel[] {
  const wanted = text.trim().toLowerCase();
  if (!wanted) return [...channels];
  return channels.filter(
    (c) =>
      String(c.name ?? "")
        .toLowerCase()
        .includes(wanted) ||
      programmesOf(c).some(
        (p) => p.title.toLowerCase().includes(wanted) || p.description.toLowerCase().includes(wanted),
      ),
  );
}

export interface ListCard {
  /** Programmes that start on the selected day. */
  day: ViewProgramme[];
  /** The programme running now, also when it began the day before. */
  live: ViewProgramme | null;
  upcoming: ViewProgramme[];
}

/** The list mode's card: the day's programmes, the one running now, the next four hours. */
export function listCard(list: readonly ViewProgramme[], dayStart: number, dayEnd: number, now: number): ListCard {
  const day = list.filter((p) => p.start >= dayStart && p.start < dayEnd).sort((a, b) => a.start - b.start);
  // Just after midnight the running programme began the day before; it is still the live one of this day.
  const live = list.find((p) => p.start <= now && now < p.end && p.end > dayStart && p.start < dayEnd) ?? null;
  const upcoming = day.filter((p) => p !== live && p.start >= now && p.start <= now + 4 * HOUR);
  return { day, live, upcoming };
}

/** The programmes of a list card that the channel's archive holds, already over, latest first. */
export function catchUpList(card: ListCard, channel: GuideChannel, now: number): ViewProgramme[] {
  const days = archiveDays(channel);
  return card.day.filter((p) => p.end <= now && isCatchUpOffered(p, days, now)).reverse();
}

/** True when the channel's archive holds the programme (it has started and is young enough). */
export const canCatchUp = (p: ViewProgramme | null, channel: GuideChannel, now: number): p is ViewProgramme =>
  p !== null && isCatchUpOffered(p, archiveDays(channel), now);

/** A programme can carry a reminder until it starts. */
export const canRemind = (p: ViewProgramme | null, now: number): p is ViewProgramme => p !== null && p.start > now;

/** "10:05 AM". */
// One formatter for every call: a locale string with options builds a new one each time.
const clockFormat = new Intl.DateTimeFormat("en-US", { hour: "2-digit", minute: "2-digit" });
export const clockTime = (time: number) => (Number.isFinite(time) ? clockFormat.format(time) : "Invalid Date");

/** "Mon, Mar 3". */
export const dayLabel = (dayStart: number) =>
  new Date(dayStart).toLocaleDateString("en-US", { weekday: "short", month: "short", day: "numeric" });

export const minutesOf = (p: ViewProgramme) => Math.round((p.end - p.start) / 60_000);
