// Live TV channels from the records other parts keep (favourites, history
// entries, the channel another view sends) and the library item a channel
// is kept as.
import { text } from "../lib/text";
import type { FavoriteItem, HistoryItem } from "../state/types";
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
  };
}

/** The channel record another view hands over (Xtream or library field names). */
export function channelOfIntentData(data: Record<string, unknown>): LiveChannel {
  return {
    id: text(data.id ?? data.stream_id),
    name: text(data.name),
    logo: text(data.stream_icon ?? data.logo) || undefined,
    group: text(data.category_name ?? data.group) || "Live",
    streamId: (data.stream_id ?? data.streamId) as string | number | undefined,
    url: text(data.url) || undefined,
    epgId: text(data.epg_channel_id ?? data.epgId) || undefined,
    ...archiveOf(data),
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
  };
}

/** True when the channel is the one a request names, by id or stream id. */
export const isWantedChannel = (channel: LiveChannel, wanted: string) =>
  channel.id === wanted || text(channel.streamId) === wanted;
