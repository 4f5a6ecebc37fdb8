// The Live TV view: categories, the channel list and the player.
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { useNavigate, useSearchParams } from "react-router-dom";
import { Tv } from "lucide-react";
import { isInShell } from "../bridge";
import { appWindow, openAddress } from "../shell";
import { appStore, useAppStore, useSettings } from "../state/app-store";
import { emptyFilters } from "../state/defaults";
import { favoriteOf } from "../state/favorites";
import type { Playlist } from "../state/types";
import { xtreamApi } from "../data/xtream/xtream-api";
import { channelCache } from "../data/cache/channel-cache";
import { readPlaylistCopy } from "../data/m3u/playlist-copy";
import { parseM3U } from "../data/m3u/parse-m3u";
import { loadM3UPlaylist } from "../data/m3u/load-m3u";
import { useNavigationIntent, type NavigationIntent } from "../frame/navigation/navigation-intent";
import { ROUTES } from "../frame/navigation/routes";
import { playInNativePlayer } from "../player/core-commands";
import { stopAllMedia } from "../player/media-element-owner";
import type { VideoPlayerHandle } from "../player/VideoPlayer";
import { CategoryPanel } from "./CategoryPanel";
import { ChannelList } from "./ChannelList";
import { PlayerArea } from "./PlayerArea";
import { filterCategories, type LiveCategory } from "./category-filter";
import { playChannelExternally } from "./external-player";
import { liveGuide, rowProgramme } from "./guide-access";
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
import { liveViewCache } from "./live-view-cache";
import { ALL_CHANNELS, channelsOfGroup } from "./m3u-channels";
import { nowAndNext, type NowNextEntry } from "./programme-rules";
import { autoSelectCategory, FAVORITES_ID, matchesSearch, nextChannel, RECENT_ID } from "./selection-rules";
import { channelStreamAddress, hlsFormOf } from "./stream-address";
import { useResizableWidth } from "./use-resizable-width";
import "./live-tv.css";

const contentDeps: LiveContentDeps = {
  loadCachedChannels: async (id) => (await channelCache.loadChannels(id)) ?? [],
  xtream: {
    setCredentials: (c) => xtreamApi.setCredentials(c),
    getLiveCategories: () => xtreamApi.getLiveCategories(),
    getLiveStreams: (categoryId) => xtreamApi.getLiveStreams(categoryId),
  },
  readPlaylistCopy,
  parseM3U: (text) => parseM3U(text),
  loadM3UPlaylist: (address) => loadM3UPlaylist(address),
};

const text = (value: unknown) => (value === undefined || value === null ? "" : String(value));
const delay = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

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

function libraryEntry(item: Record<string, unknown>, fallbackGroup: string): LiveChannel {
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

function shortGuideEntries(listings: Record<string, unknown>[]): NowNextEntry[] {
  const programmes = listings.map((l) => {
    const start = Number(l.start_timestamp) * 1000 || Date.parse(text(l.start));
    const end = Number(l.stop_timestamp) * 1000 || Date.parse(text(l.end ?? l.stop));
    return { title: text(l.title), description: text(l.description), start, end };
  });
  const now = Date.now();
  const current = nowAndNext(programmes, now);
  // Panels often send only what is on now and next; keep their order when no times match.
  return current.length > 0 ? current : nowAndNext(programmes.slice(0, 2), programmes[0]?.start ?? now);
}

export function LiveTvView() {
  const navigate = useNavigate();
  const [searchParams, setSearchParams] = useSearchParams();
  const playlist = useAppStore((s) => s.playlists.find((p) => p.id === s.activePlaylistId) ?? null);
  const favorites = useAppStore((s) => s.favorites);
  const recentlyWatched = useAppStore((s) => s.recentlyWatched);
  const settings = useSettings();
  const updateSettings = useAppStore((s) => s.updateSettings);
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
  const [selectedChannel, setSelectedChannel] = useState<LiveChannel | null>(null);
  const [autoplay, setAutoplay] = useState(false);
  const [playerError, setPlayerError] = useState(false);
  const [playerAttempt, setPlayerAttempt] = useState(0);
  const [theater, setTheater] = useState(false);
  const [miniGuideOpen, setMiniGuideOpen] = useState(false);
  const [alwaysOnTop, setAlwaysOnTop] = useState(false);
  const [nowNextList, setNowNextList] = useState<NowNextEntry[]>([]);
  const [categorySearch, setCategorySearch] = useState("");
  const [channelSearch, setChannelSearch] = useState("");
  const [loading, setLoading] = useState(false);
  const [channelsLoading, setChannelsLoading] = useState(false);
  const [guideLoading, setGuideLoading] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [guideVersion, setGuideVersion] = useState(0);
  const programmatic = useRef(false);
  const playerRef = useRef<VideoPlayerHandle | null>(null);
  const loadToken = useRef(0);

  const categoryPanel = useResizableWidth("liveTVCategoryPanelWidth", 280, 180, 400);
  const sidebar = useResizableWidth("liveTVSidebarWidth", 320, 250, 600);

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

  const channelFavorites = useMemo(
    () => favorites.filter((f) => f.type === "channel" && (!f.playlistId || f.playlistId === playlist?.id)),
    [favorites, playlist?.id],
  );
  const channelHistory = useMemo(() => recentlyWatched.filter((e) => e.type === "channel"), [recentlyWatched]);

  const addressOf = useCallback(
    (channel: LiveChannel) =>
      channelStreamAddress(
        channel,
        playlist?.type === "xtream"
          ? { server: playlist.server, build: (id, format) => xtreamApi.buildLiveStreamUrl(id, format) }
          : null,
      ),
    [playlist],
  );

  // ---- guide data -------------------------------------------------------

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

  // ---- categories and channels -----------------------------------------

  const showCategory = useCallback(
    async (source: Playlist, categoryId: string, m3uChannels: LiveChannel[], selectFirst: boolean) => {
      const token = ++loadToken.current;
      let list: LiveChannel[] = [];
      if (categoryId === FAVORITES_ID) {
        list = appStore
          .getState()
          .favorites.filter((f) => f.type === "channel" && (!f.playlistId || f.playlistId === source.id))
          .map((f) => libraryEntry(f, "Favorites"));
      } else if (categoryId === RECENT_ID) {
        list = appStore
          .getState()
          .recentlyWatched.filter((e) => e.type === "channel")
          .map((e) => libraryEntry(e, "Recent"));
      } else if (source.type === "xtream") {
        setChannelsLoading(true);
        try {
          const loaded = await loadXtreamChannels(source, categoryId, contentDeps, rulesRef.current);
          list = loaded.channels;
          if (loaded.fromProvider) selectFirst = true;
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
      if (selectFirst && list.length > 0) {
        setSelectedChannel((current) => current ?? list[0]);
      }
      void loadGuideFor(source, list);
    },
    [loadGuideFor],
  );

  const selectCategory = useCallback(
    (id: string, manual: boolean) => {
      if (!playlist) return;
      if (manual) manualSelection.current = true;
      setSelectedCategory(id);
      setChannelSearch("");
      void showCategory(playlist, id, m3uAll, false);
    },
    [playlist, m3uAll, showCategory],
  );

  const loadContent = useCallback(
    async (source: Playlist) => {
      setError(null);
      if (source.type === "xtream") {
        xtreamApi.setCredentials({
          server: source.server ?? "",
          username: source.username ?? "",
          password: source.password ?? "",
        });
        const needsProvider = liveViewCache.playlistId !== source.id || liveViewCache.allCategories.length === 0;
        if (needsProvider) setLoading(true);
        try {
          const all = await loadXtreamCategories(source, contentDeps, storeChannelsOf(source));
          if (!isActiveSource(source)) return;
          const shown = filterCategories(all, rulesRef.current);
          liveViewCache.categories = shown;
          setCategories(shown);
          if (programmatic.current || manualSelection.current) return;
          const current = selectedCategoryRef.current;
          const pick = autoSelectCategory(shown, current, channelFavorites.length > 0);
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
          appStore.getState().setChannels(toChannelRecords(content.channels));
          if (programmatic.current || manualSelection.current) return;
          if (channelFavorites.length > 0) {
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
    [channelFavorites.length, showCategory],
  );

  useEffect(() => {
    if (!playlist || programmatic.current) return;
    void loadContent(playlist);
    // Reload on a new source or a change of the lock, not on every store write.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [playlist?.id, isParentalLocked, lockedCategories]);

  // ---- playing ------------------------------------------------------------

  const nowNextToken = useRef(0);
  const loadNowNext = useCallback(async (source: Playlist, channel: LiveChannel) => {
    const token = ++nowNextToken.current;
    setNowNextList([]);
    try {
      let entries: NowNextEntry[] = [];
      if (source.type === "xtream" && channel.streamId !== undefined && channel.streamId !== "") {
        entries = shortGuideEntries(await xtreamApi.getEpg(channel.streamId));
      } else if (source.type === "m3u") {
        const programmes = await liveGuide().loadChannelEpg(
          source.id,
          channelKeyOf(channel as unknown as Record<string, unknown>),
        );
        entries = nowAndNext(programmes, Date.now());
      }
      // A quicker answer for a later channel wins.
      if (token === nowNextToken.current) setNowNextList(entries);
    } catch (failure) {
      console.error(source.type === "m3u" ? "Failed to load M3U EPG" : "Failed to load EPG", failure);
    }
  }, []);

  // Whatever selected the channel (a click, the first channel of a category,
  // an intent), the player area shows its now and next.
  const selectedChannelRef = useRef<LiveChannel | null>(null);
  selectedChannelRef.current = selectedChannel;
  useEffect(() => {
    const channel = selectedChannelRef.current;
    if (playlist && channel) void loadNowNext(playlist, channel);
    else setNowNextList([]);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [playlist?.id, selectedChannel?.id, loadNowNext]);

  const playChannel = useCallback(
    async (channel: LiveChannel) => {
      if (!playlist) return;
      if (selectedChannel?.id !== channel.id && stopAllMedia()) await delay(100);
      setSelectedChannel(channel);
      setAutoplay(true);
      setPlayerError(false);
      if (selectedChannel?.id === channel.id) void playerRef.current?.play();
      appStore.getState().addToRecentlyWatched({
        type: "channel",
        itemId: channel.id,
        name: channel.name,
        logo: channel.logo,
        url: channel.url,
        streamId: channel.streamId,
        group: channel.group,
      });
    },
    [playlist, selectedChannel],
  );

  const toggleFavorite = useCallback((channel: LiveChannel) => {
    const state = appStore.getState();
    const favorite = favoriteOf(state.favorites, "channel", channel.id, state.activePlaylistId);
    if (favorite) {
      state.removeFavorite(favorite.id);
    } else {
      state.addFavorite({
        type: "channel",
        itemId: channel.id,
        name: channel.name,
        logo: channel.logo,
        streamId: channel.streamId,
        url: channel.url,
        group: channel.group,
      });
    }
  }, []);

  const openExternally = useCallback(async () => {
    if (!selectedChannel || !playlist) return;
    playerRef.current?.pause();
    const address = addressOf(selectedChannel);
    const hlsAddress =
      playlist.type === "xtream" && selectedChannel.streamId !== undefined
        ? xtreamApi.buildLiveStreamUrl(selectedChannel.streamId, "m3u8")
        : hlsFormOf(address);
    await playChannelExternally(address, selectedChannel.name, hlsAddress, {
      play: playInNativePlayer,
      openAddress,
    });
  }, [selectedChannel, playlist, addressOf]);

  const setFullscreen = useCallback(async (on: boolean) => {
    if (!isInShell()) return;
    try {
      await appWindow.setFullscreen(on);
    } catch (failure) {
      console.error("[LiveTV] Fullscreen error:", failure);
    }
  }, []);

  const toggleTheater = useCallback(() => {
    setTheater((on) => {
      void setFullscreen(!on);
      return !on;
    });
  }, [setFullscreen]);

  const toggleAlwaysOnTop = useCallback(() => {
    setAlwaysOnTop((on) => {
      if (isInShell()) appWindow.setAlwaysOnTop(!on).catch((failure) => console.error("Always on top error:", failure));
      return !on;
    });
  }, []);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== "Escape") return;
      if (miniGuideOpen) setMiniGuideOpen(false);
      else if (theater) {
        setTheater(false);
        void setFullscreen(false);
      }
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [miniGuideOpen, theater, setFullscreen]);

  // Leaving the view stops playback everywhere on the page.
  useEffect(
    () => () => {
      console.log("[LiveTV] Component unmounting - stopping playback");
      stopAllMedia();
      setSelectedChannel(null);
    },
    [],
  );

  // ---- navigation intents ---------------------------------------------

  const actOnIntent = useCallback(
    async (intent: NavigationIntent) => {
      if (!playlist || intent.playChannelId === undefined) return;
      const wanted = text(intent.playChannelId);
      if (selectedChannel && (selectedChannel.id === wanted || text(selectedChannel.streamId) === wanted)) return;
      const data = intent.channelData;
      let channel: LiveChannel | undefined;
      if (data) {
        channel = {
          id: text(data.id ?? data.stream_id),
          name: text(data.name),
          logo: text(data.stream_icon ?? data.logo) || undefined,
          group: text(data.category_name ?? data.group) || "Live",
          streamId: (data.stream_id ?? data.streamId) as string | number | undefined,
          url: text(data.url) || undefined,
          epgId: text(data.epg_channel_id ?? data.epgId) || undefined,
        };
      } else {
        channel =
          shownChannels.find((c) => c.id === wanted || text(c.streamId) === wanted) ??
          channelFavorites.filter((f) => text(f.itemId) === wanted).map((f) => libraryEntry(f, "Favorites"))[0] ??
          channelHistory.filter((e) => text(e.itemId) === wanted).map((e) => libraryEntry(e, "Recent"))[0];
      }
      if (!channel) return;
      programmatic.current = true;
      try {
        if (playlist.type === "xtream" && channel.group && channel.name) {
          try {
            const category = liveViewCache.allCategories.find((c) => c.name === channel!.group);
            if (category) {
              const fresh = (await xtreamApi.getLiveStreams(category.id)).find((s) => text(s.name) === channel!.name);
              if (fresh)
                channel = {
                  ...channel,
                  streamId: fresh.stream_id as number,
                  epgId: text(fresh.epg_channel_id) || channel.epgId,
                };
            }
          } catch {
            // The old stream id is kept.
          }
        }
        if (channel.group !== "Favorites" && channel.group !== "Recent") {
          let list = categories;
          if (playlist.type === "xtream" && list.length === 0) {
            list = filterCategories(
              await loadXtreamCategories(playlist, contentDeps, storeChannelsOf(playlist)),
              rulesRef.current,
            );
            setCategories(list);
          }
          const target =
            playlist.type === "xtream" ? list.find((c) => c.name === channel!.group) : { id: channel.group };
          if (target) {
            manualSelection.current = true;
            setSelectedCategory(target.id);
            void showCategory(playlist, target.id, m3uAll, false);
          }
        }
        await playChannel(channel);
      } finally {
        setTimeout(() => setSearchParams({}, { replace: true }), 100);
        setTimeout(() => (programmatic.current = false), 500);
      }
    },
    [
      playlist,
      selectedChannel,
      shownChannels,
      channelFavorites,
      channelHistory,
      categories,
      m3uAll,
      showCategory,
      playChannel,
      setSearchParams,
    ],
  );

  useNavigationIntent((intent) => void actOnIntent(intent), !loading && categories.length > 0);
  const queryChannel = searchParams.get("playChannelId");
  useEffect(() => {
    if (queryChannel && !loading && categories.length > 0) void actOnIntent({ playChannelId: queryChannel });
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [queryChannel, loading, categories.length]);

  // ---- render -------------------------------------------------------------

  const visibleChannels = useMemo(
    () => (channelSearch ? shownChannels.filter((c) => matchesSearch(c.name, channelSearch)) : shownChannels),
    [shownChannels, channelSearch],
  );

  const programmeTitle = useCallback(
    (channel: LiveChannel) =>
      rowProgramme(liveGuide().categoryCache(), channelKeyOf(channel as unknown as Record<string, unknown>), Date.now())
        ?.title ?? null,
    // The guide version re-evaluates titles after guide data arrives.
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [guideVersion],
  );

  const isFavoriteChannel = useCallback(
    (channel: LiveChannel) => channelFavorites.some((f) => f.itemId === channel.id),
    [channelFavorites],
  );

  if (!playlist) {
    return (
      <div className="lt-none">
        <Tv size={40} />
        <h2>No Playlist Configured</h2>
        <p>Add a playlist in Settings to watch Live TV</p>
        <button type="button" className="kp-btn kp-btn--primary" onClick={() => navigate(ROUTES.settings)}>
          Go to Settings
        </button>
      </div>
    );
  }

  const listTitle =
    selectedCategory === FAVORITES_ID
      ? "⭐ Favorites"
      : selectedCategory === RECENT_ID
        ? "🕒 Recently Watched"
        : (categories.find((c) => c.id === selectedCategory)?.name ?? "Channels");

  return (
    <div className={`lt-view${theater ? " lt-view--theater" : ""}`} data-testid="live-tv">
      {!theater && (
        <CategoryPanel
          width={categoryPanel.width}
          sourceName={playlist.name}
          sourceType={playlist.type}
          categories={categories}
          selected={selectedCategory}
          favoriteCount={channelFavorites.length}
          recentCount={channelHistory.length}
          search={categorySearch}
          loading={loading}
          error={error}
          onSearch={setCategorySearch}
          onSelect={(id) => selectCategory(id, true)}
          onHome={() => navigate(ROUTES.home)}
          onResizeStart={() => categoryPanel.startDrag((x) => x)}
        />
      )}
      {!theater && (
        <ChannelList
          width={sidebar.width}
          title={listTitle}
          listKey={shownCategory}
          channels={visibleChannels}
          selectedId={selectedChannel?.id ?? null}
          compact={settings.compactMode}
          showNumbers={settings.showChannelNumbers}
          showLogos={settings.showChannelLogos}
          sourceColor={playlist.color}
          search={channelSearch}
          loading={channelsLoading}
          guideLoading={guideLoading}
          initialOffset={liveViewCache.scrollPos.get(shownCategory) ?? 0}
          isFavorite={isFavoriteChannel}
          programmeTitle={programmeTitle}
          onSearch={setChannelSearch}
          onToggleCompact={() => updateSettings({ compactMode: !settings.compactMode })}
          onPlay={(c) => void playChannel(c)}
          onToggleFavorite={toggleFavorite}
          onScroll={(offset) => shownCategory && liveViewCache.scrollPos.set(shownCategory, offset)}
          onResizeStart={() => sidebar.startDrag((x) => x - categoryPanel.width)}
        />
      )}
      <PlayerArea
        key={`${selectedChannel?.id ?? "none"}:${playerAttempt}`}
        channel={selectedChannel}
        address={selectedChannel ? addressOf(selectedChannel) : ""}
        autoplay={autoplay}
        playerError={playerError}
        theater={theater}
        miniGuideOpen={miniGuideOpen}
        alwaysOnTop={alwaysOnTop}
        favorite={selectedChannel ? isFavoriteChannel(selectedChannel) : false}
        nowNext={nowNextList}
        source={{ name: playlist.name, type: playlist.type }}
        playerRef={playerRef}
        onPlayerError={() => setPlayerError(true)}
        onTryAgain={() => {
          setPlayerError(false);
          setPlayerAttempt((n) => n + 1);
        }}
        onTryNative={() => void openExternally()}
        onTryAnother={() => {
          const next = nextChannel(shownChannels, selectedChannel);
          if (next) void playChannel(next);
        }}
        onClose={() => {
          setSelectedChannel(null);
          setAutoplay(false);
        }}
        onToggleTheater={toggleTheater}
        onShowChannelList={() => setTheater(false)}
        onOpenExternal={() => void openExternally()}
        onToggleFavorite={() => selectedChannel && toggleFavorite(selectedChannel)}
        onToggleAlwaysOnTop={toggleAlwaysOnTop}
        onToggleMiniGuide={() => {
          setMiniGuideOpen((open) => !open);
          setTheater(false);
        }}
      />
    </div>
  );
}
