// Rules of the Multi-view: the grid's columns, which slot has the sound,
// filling and emptying slots, a slot's stream address, and the channels the
// picker offers.
import { isChannelHidden, isLiveCategoryHidden, type VisibilityRules } from "../frame/content-visibility";
import { text } from "../lib/text";
import { withChannelHttp } from "../player/native-handover";
import type { MultiViewSlot } from "../state/types";

/** A slot's channel: the category id (Xtream) or group title (M3U), and a stream id or an address. */
export interface SlotChannel {
  id: string;
  name: string;
  logo?: string;
  group: string;
  streamId?: string | number;
  url?: string;
  [field: string]: unknown;
}

export interface PickerCategory {
  id: string;
  name: string;
}

export type PickerMode = "categories" | "all" | "favorites";

/** One column when exactly one slot holds a channel, else two. */
export const columnsOf = (slots: readonly MultiViewSlot[]) => (slots.filter((s) => s.channel).length === 1 ? 1 : 2);

/** The slot gets the sound; every other slot is muted. */
export const withAudioOn = (slots: readonly MultiViewSlot[], id: number): MultiViewSlot[] =>
  slots.map((s) => ({ ...s, isMuted: s.id !== id }));

/** The slot takes the channel and the sound. */
export const filled = (slots: readonly MultiViewSlot[], id: number, channel: SlotChannel): MultiViewSlot[] =>
  withAudioOn(slots, id).map((s) =>
    s.id === id ? { ...s, channel: { ...channel, stream_id: channel.streamId ?? channel.id } } : s,
  );

/** The slot is emptied; its mute flag stays, so removing the audio slot leaves none audible. */
export const emptied = (slots: readonly MultiViewSlot[], id: number): MultiViewSlot[] =>
  slots.map((s) => (s.id === id ? { ...s, channel: null } : s));

/** The channel's own address, else for an Xtream source the live address of its stream id (MPEG-TS). */
export function slotAddress(
  channel: Record<string, unknown>,
  buildLive: ((streamId: string | number) => string) | null,
): string {
  const url = text(channel.url);
  if (url) return url;
  const streamId = channel.streamId ?? channel.stream_id;
  return buildLive && streamId !== undefined && streamId !== "" ? buildLive(streamId as string | number) : "";
}

/** An Xtream stream as a slot channel. */
export const xtreamChannel = (stream: Record<string, unknown>): SlotChannel => ({
  id: text(stream.stream_id),
  name: text(stream.name),
  logo: text(stream.stream_icon) || undefined,
  group: text(stream.category_id),
  streamId: stream.stream_id as string | number,
});

/** An M3U entry as a slot channel. */
export const m3uChannel = (entry: {
  id: string;
  name: string;
  url: string;
  group?: string;
  tvgLogo?: string;
  logo?: string;
  http?: unknown;
}): SlotChannel => ({
  id: String(entry.id),
  name: entry.name,
  logo: entry.tvgLogo || entry.logo || undefined,
  group: entry.group || "",
  url: entry.url,
  ...withChannelHttp(entry.http),
});

export const shownCategories = (categories: readonly PickerCategory[], rules: VisibilityRules) =>
  categories.filter((c) => !isLiveCategoryHidden(rules, c.id, c.name));

/** Channels less hidden ones and those of hidden or locked categories (`categoryName` gives a channel's category name). */
export const shownChannels = (
  channels: readonly SlotChannel[],
  rules: VisibilityRules,
  categoryName: (channel: SlotChannel) => string | undefined = () => undefined,
) => channels.filter((c) => !isChannelHidden(rules, c.id, c.group, categoryName(c)));

/** What the picker lists for its mode, narrowed by the search text (any case). */
export function pickerList(
  mode: PickerMode,
  all: readonly SlotChannel[],
  ofCategory: readonly SlotChannel[],
  favoriteIds: ReadonlySet<string>,
  search: string,
): SlotChannel[] {
  const list = mode === "all" ? all : mode === "favorites" ? all.filter((c) => favoriteIds.has(c.id)) : ofCategory;
  const wanted = search.trim().toLowerCase();
  return wanted ? list.filter((c) => c.name.toLowerCase().includes(wanted)) : [...list];
}
