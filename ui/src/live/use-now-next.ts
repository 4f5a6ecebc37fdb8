// "Now & Next" of the selected channel: from the panel's short guide for an
// Xtream source, from the guide store for an M3U playlist. Whatever selected
// the channel (a click, the first channel of a category, an intent), it loads
// again for a new channel.
import { useEffect, useEffectEvent, useRef, useState } from "react";
import { sourceClient } from "../data/xtream/xtream-api";
import type { Playlist } from "../state/types";
import { liveGuide } from "./guide-access";
import { channelKeyOf, type LiveChannel } from "./live-channel";
import { nowAndNext, shortGuideNowNext, type NowNextEntry } from "./programme-rules";

export function useNowNext(playlist: Playlist | null, channel: LiveChannel | null): NowNextEntry[] {
  const [entries, setEntries] = useState<NowNextEntry[]>([]);
  const token = useRef(0);

  const onChannelChange = useEffectEvent(async () => {
    setEntries([]);
    if (!playlist || !channel) return;
    const mine = ++token.current;
    try {
      let found: NowNextEntry[] = [];
      if (playlist.type === "xtream" && channel.streamId !== undefined && channel.streamId !== "") {
        found = shortGuideNowNext(await sourceClient(playlist).getEpg(channel.streamId), Date.now());
      } else if (playlist.type === "m3u") {
        const programmes = await liveGuide().loadChannelEpg(
          playlist.id,
          channelKeyOf(channel as unknown as Record<string, unknown>),
        );
        found = nowAndNext(programmes, Date.now());
      }
      // A quicker answer for a later channel wins.
      if (mine === token.current) setEntries(found);
    } catch (failure) {
      console.error(playlist.type === "m3u" ? "Failed to load M3U EPG" : "Failed to load EPG", failure);
    }
  });
  const playlistId = playlist?.id;
  const channelId = channel?.id;
  useEffect(() => void onChannelChange(), [playlistId, channelId]);

  return entries;
}
