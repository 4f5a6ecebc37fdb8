// Live TV channels from the records other parts keep (favourites, history
// entries, the channel another view sends) and the library item a channel
// is kept as.
import { text } from "../lib/text";
import { withChannelHttp } from "../player/native-handover";
import { withCategoryId } from "../state/content-access";
import type { FavoriteItem, HistoryItem, Playlist } from "../state/types";
import type { LiveChannel } from "./live-channel";
import { archiveOf } from "./xtream-channels";

/** A favourite or history entry as a channel; `fallbackGroup` when it names none. */
export function channelOfLibraryItem(item: Record<string, unknown>, fallbackGroup: string): LiveChannel {
  const id = text(item.itemId);
  return {
    id,
    name: text(item.name),
    logo: text(item.logo) || undefined,
    group: text(item.group) || fallbackGroup,
    streamId: (item.streamId as string | number | undefined) ?? (Number(id) || id),
    url: text(item.url) || undefined,
    ...(text(item.categoryId) ? { category_id: text(item.categoryId) } : {}),
    ...withChannelHttp(item.http),
  };
}

/**
 * The address a handed-over record plays from. A record in the panel's shape
 * (it has `stream_id`) is a channel-store row: an M3U source keeps the address
 * in `direct_source`; an Xtream channel plays from the account's own address,
 * as in the channel list, because some panels add a `url` field naming
 * another host or user. A library record keeps its `url`.
 */
function intentAddress(data: Record<string, unknown>, sourceType: Playlist["type"]): string | undefined {
  if (data.stream_id === undefined) return text(data.url) || undefined;
  return sourceType === "m3u" ? text(data.direct_source ?? data.url) || undefined : undefined;
}

/** The channel record another view hands over (Xtream or library field names). */
export function channelOfIntentData(data: Record<string, unknown>, sourceType: Playlist["type"]): LiveChannel {
  return {
    id: text(data.id ?? data.stream_id),
    name: text(data.name),
    logo: text(data.stream_icon ?? data.logo) || undefined,
    group: text(data.category_name ?? data.group) || "Live",
    streamId: (data.stream_id ?? data.streamId) as string | number | undefined,
    url: intentAddress(data, sourceType),
    epgId: text(data.epg_channel_id ?? data.epgId) || undefined,
    ...(text(data.category_id ?? data.categoryId) ? { category_id: text(data.category_id ?? data.categoryId) } : {}),
    ...archiveOf(data),
    ...withChannelHttp(data.http),
  };
}

/** What favourites and the history keep of a channel. */
export function libraryItemOf(channel: LiveChannel): FavoriteItem & HistoryItem {
  return {
    type: "channel",
    itemId: channel.id,
    name: channel.name,
    logo: channel.logo,
    url: channel.url,
    streamId: channel.streamId,
    group: channel.group,
    // The lock's key (Xtream category id); an M3U group title is the group itself.
    ...withCategoryId(channel.category_id),
    ...withChannelHttp(channel.http),
  };
}

/** True when the channel is the one a request names, by id or stream id. */
export const isWantedChannel = (channel: LiveChannel, wanted: string) =>
  channel.id === wanted || text(channel.streamId) === wanted;
