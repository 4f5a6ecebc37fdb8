// Another view asks Live TV to play a channel: by a navigation intent (with
// the channel's record or only its id) or by the "playChannelId" query. The
// channel is found, refreshed from the panel when it can be, its category
// shown, and it plays.
import { useCallback, useEffect, useEffectEvent, useRef, type RefObject } from "react";
import { useSearchParams } from "react-router-dom";
import type { CatchUpProgramme } from "../data/xtream/timeshift";
import { sourceClient } from "../data/xtream/xtream-api";
import { useNavigationIntent, type NavigationIntent } from "../frame/navigation/navigation-intent";
import { text } from "../lib/text";
import type { Favorite, HistoryEntry, Playlist } from "../state/types";
import type { LiveCategory } from "./category-filter";
import type { LiveChannel } from "./live-channel";
import { channelOfIntentData, channelOfLibraryItem, isWantedChannel } from "./live-records";
import { liveViewCache } from "./live-view-cache";
import { archiveOf } from "./xtream-channels";

export interface LiveIntentContext {
  playlist: Playlist | null;
  /** Intents wait until the source's categories have loaded. */
  loading: boolean;
  categoryCount: number;
  selectedChannel: LiveChannel | null;
  shownChannels: LiveChannel[];
  channelFavorites: Favorite[];
  channelHistory: HistoryEntry[];
  /** Set while an intent runs, so that content loads make no pick of their own. */
  intentRunning: RefObject<boolean>;
  ensureCategories(source: Playlist): Promise<LiveCategory[]>;
  selectCategory(id: string): void;
  playChannel(channel: LiveChannel): Promise<void>;
  playCatchUp(channel: LiveChannel, programme: CatchUpProgramme): Promise<void>;
}

/** The stream id and guide id the panel has now for a channel of the named category. */
async function refreshedFromPanel(playlist: Playlist, channel: LiveChannel): Promise<LiveChannel> {
  try {
    const category = liveViewCache.allCategories.find((c) => c.name === channel.group);
    if (!category) return channel;
    const fresh = (await sourceClient(playlist).getLiveStreams(category.id)).find((s) => text(s.name) === channel.name);
    if (!fresh) return channel;
    return {
      ...channel,
      streamId: fresh.stream_id as number,
      epgId: text(fresh.epg_channel_id) || channel.epgId,
      ...archiveOf(fresh),
    };
  } catch {
    // The old stream id is kept.
    return channel;
  }
}

export function useLiveIntents(context: LiveIntentContext): void {
  const [searchParams, setSearchParams] = useSearchParams();
  const query = useRef(searchParams);
  query.current = searchParams;
  const {
    playlist,
    loading,
    categoryCount,
    selectedChannel,
    shownChannels,
    channelFavorites,
    channelHistory,
    intentRunning,
    ensureCategories,
    selectCategory,
    playChannel,
    playCatchUp,
  } = context;

  // An intent waits on the panel and the categories; if the user leaves Live
  // TV meanwhile, it must neither start playback nor navigate back here.
  const shown = useRef(false);
  useEffect(() => {
    shown.current = true;
    return () => {
      shown.current = false;
    };
  }, []);

  const actOnIntent = useCallback(
    async (intent: NavigationIntent) => {
      if (!playlist || intent.playChannelId === undefined) return;
      const wanted = text(intent.playChannelId);
      const { catchUp } = intent;
      // A past programme plays even on the channel already playing live.
      if (!catchUp && selectedChannel && isWantedChannel(selectedChannel, wanted)) return;
      let channel = intent.channelData
        ? channelOfIntentData(intent.channelData, playlist.type)
        : (shownChannels.find((c) => isWantedChannel(c, wanted)) ??
          channelFavorites
            .filter((f) => text(f.itemId) === wanted)
            .map((f) => channelOfLibraryItem(f, "Favorites"))[0] ??
          channelHistory.filter((e) => text(e.itemId) === wanted).map((e) => channelOfLibraryItem(e, "Recent"))[0]);
      if (!channel) return;
      intentRunning.current = true;
      try {
        if (playlist.type === "xtream" && channel.group && channel.name)
          channel = await refreshedFromPanel(playlist, channel);
        if (!shown.current) return;
        if (channel.group !== "Favorites" && channel.group !== "Recent") {
          const list = await ensureCategories(playlist);
          if (!shown.current) return;
          const group = channel.group;
          const target = playlist.type === "xtream" ? list.find((c) => c.name === group) : { id: group };
          if (target) selectCategory(target.id);
        }
        await (catchUp ? playCatchUp(channel, catchUp) : playChannel(channel));
      } finally {
        // Only a query intent leaves anything to clear. Clearing is a navigation to
        // the router's location, which lags behind a new address the user just set.
        setTimeout(() => {
          if (shown.current && query.current.toString() !== "") setSearchParams({}, { replace: true });
        }, 100);
        setTimeout(() => (intentRunning.current = false), 500);
      }
    },
    [
      playlist,
      selectedChannel,
      shownChannels,
      channelFavorites,
      channelHistory,
      intentRunning,
      ensureCategories,
      selectCategory,
      playChannel,
      playCatchUp,
      setSearchParams,
    ],
  );

  useNavigationIntent((intent) => void actOnIntent(intent), !loading && categoryCount > 0);

  const queryChannel = searchParams.get("playChannelId");
  const onQueryChannel = useEffectEvent((id: string) => void actOnIntent({ playChannelId: id }));
  useEffect(() => {
    if (queryChannel && !loading && categoryCount > 0) onQueryChannel(queryChannel);
  }, [queryChannel, loading, categoryCount]);
}
