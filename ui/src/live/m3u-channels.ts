// M3U entries as Live TV channels and groups.
import { isSeparatorName } from "../data/m3u/separator";
import { isChannelHidden } from "../frame/content-visibility";
import { visibilityOf, type LiveCategory, type LiveFilterRules } from "./category-filter";
import type { LiveChannel } from "./live-channel";

export interface M3UChannelSource {
  id: string;
  name: string;
  tvgId?: string;
  tvgLogo?: string;
  logo?: string;
  group?: string;
  url: string;
  http?: { userAgent?: string; referer?: string };
}

export const ALL_CHANNELS: LiveCategory = { id: "all", name: "All Channels" };

export function m3uEntryToChannel(entry: M3UChannelSource): LiveChannel {
  const guideId = entry.tvgId && !entry.tvgId.startsWith("dummy-") ? entry.tvgId : entry.name;
  return {
    id: String(entry.id),
    name: entry.name,
    logo: entry.tvgLogo || entry.logo,
    group: entry.group || "all",
    epgId: guideId,
    epg_channel_id: guideId,
    url: entry.url,
    ...(entry.http ? { http: entry.http } : {}),
  };
}

/** The playlist's channels less separators and what the visibility rule leaves out. */
export function m3uChannels(entries: readonly M3UChannelSource[], rules: LiveFilterRules): LiveChannel[] {
  const visibility = visibilityOf(rules);
  return entries
    .filter((e) => !isSeparatorName(e.name))
    .map(m3uEntryToChannel)
    .filter((c) => !isChannelHidden(visibility, c.id, c.group));
}

/** "All Channels" first, then the playlist's groups in order. */
export function m3uCategories(groups: readonly string[]): LiveCategory[] {
  return [ALL_CHANNELS, ...groups.filter((g) => g).map((g) => ({ id: g, name: g }))];
}

export function channelsOfGroup(channels: readonly LiveChannel[], categoryId: string): LiveChannel[] {
  return categoryId === ALL_CHANNELS.id ? channels.slice() : channels.filter((c) => c.group === categoryId);
}
