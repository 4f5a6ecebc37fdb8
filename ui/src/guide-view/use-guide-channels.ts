// The guide view's channel list: the store's channels when it holds a
// source's worth with categories, else read from the caches (and, for an
// Xtream source without category names, named from the panel's categories).
import { useEffect, useEffectEvent, useMemo, useRef, useState } from "react";
import { channelCache } from "../data/cache/channel-cache";
import { contentCache } from "../data/cache/content-cache";
import { sourceClient } from "../data/xtream/xtream-api";
import { appStore, useAppStore, useSettings } from "../state/app-store";
import { emptyFilters } from "../state/defaults";
import type { ChannelRecord, Playlist } from "../state/types";
import { guideCategories, guideChannels } from "./guide-rules";

const TAG = "[EPG v2]";

async function readChannels(playlist: Playlist): Promise<ChannelRecord[]> {
  let list = (await channelCache.loadChannels(playlist.id)) ?? [];
  if (list.length === 0) {
    list = (await contentCache.loadContent<ChannelRecord>(playlist.id, "channels")) ?? [];
    if (list.length > 0) await channelCache.saveChannels(playlist.id, list);
  }
  if (playlist.type === "xtream" && list.length > 0 && !list.some((c) => c.category_name)) {
    const names = new Map(
      (await sourceClient(playlist).getLiveCategories()).map((c) => [String(c.category_id), c.category_name]),
    );
    list = list.map((c) => ({
      ...c,
      category_name: String(names.get(String(c.category_id)) ?? c.group ?? "Uncategorized"),
    }));
    await channelCache.saveChannels(playlist.id, list);
  }
  return list;
}

export function useGuideChannels(playlist: Playlist | null, onGuideChanged: () => void) {
  const channels = useAppStore((s) => s.channels);
  const storedFilters = useAppStore((s) => (s.activePlaylistId ? s.contentFilters[s.activePlaylistId] : undefined));
  const lockedCategories = useAppStore((s) => s.lockedCategories);
  const isParentalLocked = useAppStore((s) => s.isParentalLocked);
  const autoLoad = useSettings().epgAutoLoadCategories;
  const [loading, setLoading] = useState(false);
  const seenUpdate = useRef<string | undefined>(undefined);

  const playlistId = playlist?.id;
  const epgLastUpdated = playlist?.epgLastUpdated;
  const channelCount = channels.length;
  const load = useEffectEvent(() => {
    if (!playlist) return;
    let current = true;
    const changed = seenUpdate.current !== epgLastUpdated;
    seenUpdate.current = epgLastUpdated;
    if (changed) onGuideChanged();
    else {
      const stored = appStore.getState().channels;
      if (stored.length > 50 && stored.some((c) => c.category_name && c.category_name !== "Uncategorized")) return;
    }
    setLoading(true);
    readChannels(playlist)
      .then((list) => {
        if (current && appStore.getState().activePlaylistId === playlist.id && list.length > 0) {
          appStore.getState().setChannels(list);
        }
      })
      .catch((error) => console.error(`${TAG} Failed to load channels:`, error))
      .finally(() => current && setLoading(false));
    return () => {
      current = false;
    };
  });
  // The list loads again for a new source, a new channel count or a new guide download only.
  useEffect(() => load(), [playlistId, epgLastUpdated, channelCount]);

  const listed = useMemo(
    () =>
      guideChannels(channels, {
        filters: storedFilters ?? emptyFilters(),
        lockedCategories,
        isParentalLocked,
      }),
    [channels, storedFilters, lockedCategories, isParentalLocked],
  );
  const categories = useMemo(() => guideCategories(listed, autoLoad), [listed, autoLoad]);
  return { loading, channels: listed, categories };
}
