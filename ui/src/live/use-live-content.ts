// What the Live TV view lists: the source's categories, the channels of the
// selected one, and their guide rows. Content loads again on a new source
// or a change of the parental lock, not on every store write.
import { useCallback, useEffect, useEffectEvent, useMemo, useRef, useState, type RefObject } from "react";
import { channelCache } from "../data/cache/channel-cache";
import { loadM3UPlaylist } from "../data/m3u/load-m3u";
import { readM3USource } from "../data/m3u/core-m3u";
import { sourceClient } from "../data/xtream/xtream-api";
import { appStore, useAppStore, useSettings } from "../state/app-store";
import { emptyFilters } from "../state/defaults";
import { favoritesOfSource } from "../state/favorites";
import { useMayOpen } from "../state/use-may-open";
import { entriesOfSource } from "../state/history";
import type { Playlist } from "../state/types";
import { filterCategories, type LiveCategory } from "./category-filter";
import { liveGuide } from "./guide-access";
import { channelKeyOf, type LiveChannel } from "./live-channel";
import {
  loadM3UContent,
  loadXtreamCategories,
  loadXtreamChannels,
  toChannelRecords,
  type ContentRules,
  type LiveContentDeps,
  type StoreChannels,
} from "./live-content";
import { channelOfLibraryItem } from "./live-records";
import { liveViewCache } from "./live-view-cache";
import { ALL_CHANNELS, channelsOfGroup } from "./m3u-channels";
import { autoSelectCategory, FAVORITES_ID, RECENT_ID } from "./selection-rules";

const contentDeps: LiveContentDeps = {
  loadCachedChannels: async (id) => (await channelCache.loadChannels(id)) ?? [],
  xtreamOf: sourceClient,
  readM3USource,
  loadM3UPlaylist: (playlistId, address) => loadM3UPlaylist(playlistId, address),
};

/** The special lists are always offered; a category only while it is listed. */
const isStillOffered = (selected: string | null, shown: readonly LiveCategory[]) =>
  selected === FAVORITES_ID || selected === RECENT_ID || (!!selected && shown.some((c) => c.id === selected));

/** Loads write only while their source is still the active one. */
const isActiveSource = (source: Playlist) => appStore.getState().activePlaylistId === source.id;

function storeChannelsOf(source: Playlist): StoreChannels {
  return {
    get channels() {
      return appStore.getState().channels;
    },
    setChannels: (list) => {
      if (isActiveSource(source)) appStore.getState().setChannels(list);
    },
  };
}

export interface LiveContentOptions {
  /** How many channel favourites the source has (the favourites open first when there are any). */
  favoriteCount: number;
  /** True while a navigation intent picks the category: no automatic pick then. */
  intentRunning: RefObject<boolean>;
  /** Called with the channels of a category shown on its own (not picked by the user). */
  selectFirst(list: LiveChannel[]): void;
}

export function useLiveContent(
  playlist: Playlist | null,
  { favoriteCount, intentRunning, selectFirst }: LiveContentOptions,
) {
  const settings = useSettings();
  const storedFilters = useAppStore((s) => (s.activePlaylistId ? s.contentFilters[s.activePlaylistId] : undefined));
  const lockedCategories = useAppStore((s) => s.lockedCategories);
  const isParentalLocked = useAppStore((s) => s.isParentalLocked);
  const filters = useMemo(() => storedFilters ?? emptyFilters(), [storedFilters]);

  const [categories, setCategories] = useState<LiveCategory[]>([]);
  const [selectedCategory, setSelectedCategory] = useState<string | null>(null);
  const manualSelection = useRef(false);
  const selectedCategoryRef = useRef<string | null>(null);
  selectedCategoryRef.current = selectedCategory;
  const [shownChannels, setShownChannels] = useState<LiveChannel[]>([]);
  // The category whose channels are on screen (the selection may run ahead of it).
  const [shownCategory, setShownCategory] = useState("");
  const [m3uAll, setM3uAll] = useState<LiveChannel[]>([]);
  const [loading, setLoading] = useState(false);
  const [channelsLoading, setChannelsLoading] = useState(false);
  const [guideLoading, setGuideLoading] = useState(false);
  const [error, setError] = useState<string | null>(null);
  // Rows read the guide when drawn; a new version draws them again.
  const [, setGuideVersion] = useState(0);
  const loadToken = useRef(0);

  const rules: ContentRules = useMemo(
    () => ({
      hiddenCategories: filters.hiddenCategories,
      hiddenChannels: filters.hiddenChannels,
      lockedCategories,
      parentalLocked: isParentalLocked,
      autoLoadNames: settings.epgAutoLoadCategories,
    }),
    [filters, lockedCategories, isParentalLocked, settings.epgAutoLoadCategories],
  );
  const rulesRef = useRef(rules);
  rulesRef.current = rules;

  const loadGuideFor = useCallback(async (source: Playlist, list: LiveChannel[]) => {
    if (list.length === 0) return;
    setGuideLoading(true);
    try {
      const programmes = await liveGuide().loadEpgForChannels(source.id, list as unknown as Record<string, unknown>[]);
      if (Object.keys(programmes).length > 0) {
        const first = list[0];
        liveGuide().setCategoryCache(first.group || first.category_name || "Unknown", {
          channelKeys: list.map((c) => channelKeyOf(c as unknown as Record<string, unknown>)),
          programmes,
          time: Date.now(),
          isStale: false,
        });
        setGuideVersion((v) => v + 1);
      } else {
        console.warn("[LiveTV EPG] ⚠️ No EPG data found in SQLite cache. Have you downloaded EPG from TV Guide?");
      }
    } catch (failure) {
      console.error("[LiveTV EPG] Failed to load guide data:", failure);
    } finally {
      setGuideLoading(false);
    }
  }, []);

  const showCategory = useCallback(
    async (source: Playlist, categoryId: string, m3uChannels: LiveChannel[], pickFirst: boolean) => {
      const token = ++loadToken.current;
      let list: LiveChannel[] = [];
      if (categoryId === FAVORITES_ID) {
        list = favoritesOfSource(appStore.getState().favorites, "channel", source.id).map((f) =>
          channelOfLibraryItem(f, "Favorites"),
        );
      } else if (categoryId === RECENT_ID) {
        // This source's entries only: another source's stream id would play with this account.
        list = entriesOfSource(appStore.getState().recentlyWatched, source.id)
          .filter((e) => e.type === "channel")
          .map((e) => channelOfLibraryItem(e, "Recent"));
      } else if (source.type === "xtream") {
        setChannelsLoading(true);
        try {
          const loaded = await loadXtreamChannels(source, categoryId, contentDeps, rulesRef.current);
          list = loaded.channels;
          if (loaded.fromProvider) pickFirst = true;
        } catch (failure) {
          console.error("[LiveTV] Failed to load channels from API:", failure);
          if (token === loadToken.current) setChannelsLoading(false);
          return;
        }
        if (token === loadToken.current) setChannelsLoading(false);
      } else {
        list = channelsOfGroup(m3uChannels, categoryId);
      }
      if (token !== loadToken.current) return;
      setShownChannels(list);
      setShownCategory(categoryId);
      if (pickFirst && list.length > 0) selectFirst(list);
      void loadGuideFor(source, list);
    },
    [loadGuideFor, selectFirst],
  );

  /** The user's pick (or an intent's): automatic picks stop for this source. */
  const selectCategory = useCallback(
    (id: string) => {
      if (!playlist) return;
      manualSelection.current = true;
      setSelectedCategory(id);
      void showCategory(playlist, id, m3uAll, false);
    },
    [playlist, m3uAll, showCategory],
  );

  /** The shown categories; an Xtream source's are loaded when none are yet. */
  const ensureCategories = useCallback(
    async (source: Playlist): Promise<LiveCategory[]> => {
      if (source.type !== "xtream" || categories.length > 0) return categories;
      const list = filterCategories(
        await loadXtreamCategories(source, contentDeps, storeChannelsOf(source)),
        rulesRef.current,
      );
      setCategories(list);
      return list;
    },
    [categories],
  );

  const loadContent = useCallback(
    async (source: Playlist) => {
      setError(null);
      if (source.type === "xtream") {
        const needsProvider = liveViewCache.playlistId !== source.id || liveViewCache.allCategories.length === 0;
        if (needsProvider) setLoading(true);
        try {
          const all = await loadXtreamCategories(source, contentDeps, storeChannelsOf(source));
          if (!isActiveSource(source)) return;
          const shown = filterCategories(all, rulesRef.current);
          liveViewCache.categories = shown;
          setCategories(shown);
          if (intentRunning.current) return;
          // A category the user picked stays, unless it is no longer offered (locked or hidden since).
          if (manualSelection.current && isStillOffered(selectedCategoryRef.current, shown)) return;
          manualSelection.current = false;
          const current = selectedCategoryRef.current;
          const pick = autoSelectCategory(shown, current, favoriteCount > 0);
          if (!pick) return;
          setSelectedCategory(pick);
          void showCategory(source, pick, [], pick !== current && pick !== FAVORITES_ID);
        } catch (failure) {
          console.error("[LiveTV] Failed to load categories:", failure);
          setError("Failed to load. Please check your connection.");
        } finally {
          setLoading(false);
        }
      } else if (source.type === "m3u") {
        setLoading(true);
        try {
          const content = await loadM3UContent(source, contentDeps, rulesRef.current);
          if (!isActiveSource(source)) return;
          setCategories(content.categories);
          setM3uAll(content.channels);
          appStore.getState().setChannels(toChannelRecords(content.all));
          if (intentRunning.current) return;
          if (manualSelection.current && isStillOffered(selectedCategoryRef.current, content.categories)) return;
          manualSelection.current = false;
          if (favoriteCount > 0) {
            setSelectedCategory(FAVORITES_ID);
            void showCategory(source, FAVORITES_ID, content.channels, false);
            return;
          }
          // A playlist without groups has only "All Channels" to show.
          const pick = content.categories.find((c) => c.id !== ALL_CHANNELS.id) ?? content.categories[0];
          if (!pick) {
            console.log("[LiveTV] No valid category to auto-select");
            return;
          }
          setSelectedCategory(pick.id);
          void showCategory(source, pick.id, content.channels, true);
        } catch (failure) {
          setError("Failed to load M3U: " + (failure instanceof Error ? failure.message : String(failure)));
        } finally {
          setLoading(false);
        }
      } else {
        setError("Unknown playlist type: " + source.type);
      }
    },
    [favoriteCount, intentRunning, showCategory],
  );

  const onSourceOrLockChange = useEffectEvent(() => {
    if (!playlist || intentRunning.current) return;
    void loadContent(playlist);
  });
  const playlistId = playlist?.id;
  useEffect(() => onSourceOrLockChange(), [playlistId, isParentalLocked, lockedCategories]);

  // Whatever list is on screen (a category, Favorites, Recent), the lock's rule applies to every row of it.
  const mayOpen = useMayOpen();
  const offeredChannels = useMemo(() => shownChannels.filter(mayOpen), [shownChannels, mayOpen]);

  return {
    categories,
    selectedCategory,
    selectCategory,
    ensureCategories,
    shownChannels: offeredChannels,
    shownCategory,
    loading,
    channelsLoading,
    guideLoading,
    error,
  };
}
