// The TV Guide view: a category's channels with their programmes, as a day
// timeline or as a list of what runs now and next. Rules live in the modules
// beside it; this view holds the view state and puts the parts together.
import { useCallback, useEffect, useMemo, useRef, useState, useSyncExternalStore } from "react";
import { useNavigate } from "react-router-dom";
import { useStore } from "zustand";
import { useResizableWidth } from "../components/resize/use-resizable-width";
import { guideStore } from "../data/guide/guide-store";
import { timeShiftHours } from "../data/guide/programmes";
import { HeaderBar } from "../frame/header/HeaderBar";
import { refreshGuideForView } from "../frame/guide/guide-view-refresh";
import { ROUTES } from "../frame/navigation/routes";
import { showToast } from "../frame/toasts/toast";
import { appStore, useAppStore } from "../state/app-store";
import { epgMemory, type GuideProgramme } from "../state/epg-memory";
import { loadCategoryProgrammes, matchMemo, type Programmes } from "./category-programmes";
import { viewProgrammes, type ViewProgramme } from "./guide-programmes";
import { useGuideReminders } from "../frame/guide/programme-reminders";
import {
  categoryOf,
  channelKey,
  channelPlayId,
  PANEL_WIDTH_KEY,
  readViewMode,
  searchChannels,
  VIEW_MODE_KEY,
  type GuideChannel,
  type ViewMode,
} from "./guide-rules";
import { CategoryPanel, EmptyState, LoadingProgress, RefreshOverlay, Toolbar } from "./GuideParts";
import { GuideList } from "./GuideList";
import { GuideTimeline, useMinuteClock } from "./GuideTimeline";
import { addDays, midnightOf } from "./timeline-geometry";
import { useGuideChannels } from "./use-guide-channels";
import "./guide-view.css";

const SETTINGS_TAB_KEY = "settings_tab";

function readStored(key: string): string | null {
  try {
    return window.localStorage.getItem(key);
  } catch {
    return null;
  }
}
function writeStored(key: string, value: string): void {
  try {
    window.localStorage.setItem(key, value);
  } catch {
    // Storage unavailable: the choice lasts for this visit.
  }
}

/** Every programme the EPG memory store holds, by channel key. */
function memoryProgrammes(): Programmes {
  const all: Programmes = {};
  for (const entry of epgMemory.getState().categoryCache.values()) Object.assign(all, entry.programs);
  return all;
}

const subscribeMemory = (listener: () => void) => epgMemory.subscribe(listener);
const loadingStateOf = () => epgMemory.getState().loadingState;

export function GuideView() {
  const navigate = useNavigate();
  const playlist = useAppStore((s) => s.playlists.find((p) => p.id === s.activePlaylistId) ?? null);
  const now = useMinuteClock();
  const [dayStart, setDayStart] = useState(() => midnightOf(Date.now()));
  const [selected, setSelected] = useState<string | null>(null);
  const [search, setSearch] = useState("");
  const [mode, setMode] = useState<ViewMode>(() => readViewMode(readStored(VIEW_MODE_KEY)));
  const [programmes, setProgrammes] = useState<Programmes>(memoryProgrammes);
  const [categoryChannels, setCategoryChannels] = useState<Record<string, GuideChannel[]>>({});
  const [openUpcoming, setOpenUpcoming] = useState<ReadonlySet<string>>(new Set());
  const [refreshing, setRefreshing] = useState(false);
  const [timedOut, setTimedOut] = useState<string | null>(null);
  const panel = useResizableWidth(PANEL_WIDTH_KEY, 260, 200, 400);
  const cell = useResizableWidth(null, 260, 200, 500);
  const loadingState = useSyncExternalStore(subscribeMemory, loadingStateOf);
  const activeCategory = useStore(epgMemory, (s) => s.activeCategory);
  const refreshAbort = useRef<AbortController | null>(null);
  const [reloadTick, setReloadTick] = useState(0);

  const shift = timeShiftHours(playlist?.guideTimeShift);
  const manual = useAppStore((s) => (playlist ? s.guideMappings?.[playlist.id] : undefined));
  // A new guide choice of the user changes what the remembered matches would be.
  const memoVersion = `${playlist?.epgLastUpdated ?? ""}\n${shift}\n${JSON.stringify(manual ?? {})}`;
  const guideChanged = useCallback(() => setProgrammes({}), []);
  const { loading: channelsLoading, channels, categories } = useGuideChannels(playlist, guideChanged);
  const { reminders, toggle } = useGuideReminders();

  useEffect(() => writeStored(VIEW_MODE_KEY, mode), [mode]);

  // The first category is selected once there are any.
  const category = selected ?? categories[0]?.name ?? null;
  useEffect(() => {
    if (selected === null && categories.length > 0) setSelected(categories[0].name);
  }, [selected, categories]);

  // Loading a category: when the selection, the source or its guide changes.
  const playlistId = playlist?.id;
  useEffect(() => {
    if (!playlistId || category === null) return;
    let current = true;
    setTimedOut(null);
    matchMemo.claim(playlistId, memoVersion);
    const cached = epgMemory.getState().getCategoryCache(category);
    // Programmes the memory store holds show with the rows, not a turn after them.
    setProgrammes(cached && cached.channelIds.length > 0 ? cached.programs : {});
    const inCategory = channels.filter((c) => categoryOf(c) === category);
    if (!cached || cached.channelIds.length === 0) {
      epgMemory
        .getState()
        .setLoadingState({ isLoading: true, message: `Loading ${category}...`, progress: 0, total: 0 });
    }
    setCategoryChannels((all) => ({ ...all, [category]: inCategory }));
    void loadCategoryProgrammes(category, inCategory, {
      memo: matchMemo,
      cached: (name) => {
        const entry = epgMemory.getState().getCategoryCache(name);
        return entry && entry.channelIds.length > 0 ? entry.programs : null;
      },
      readKeys: () => guideStore.loadGuideKeys(playlistId),
      readLists: (keys) => guideStore.loadLists(playlistId, keys, shift),
      partly: (found) => {
        if (current) setProgrammes(found);
      },
      manual,
    }).then((load) => {
      if (!current) return;
      epgMemory.getState().setLoadingState(null);
      if (load.from === "timeout") setTimedOut(category);
      setProgrammes(load.programmes);
    });
    return () => {
      current = false;
    };
    // Channels of the category are read when it loads; a new channel list reloads through reloadTick.
  }, [playlistId, category, memoVersion, shift, reloadTick, channels, manual]);

  const shownChannels = useMemo(
    () => (category ? (categoryChannels[category] ?? []) : []),
    [category, categoryChannels],
  );
  const programmesOf = useCallback(
    (c: GuideChannel): readonly ViewProgramme[] => {
      const key = channelKey(c);
      return viewProgrammes(programmes[key] as GuideProgramme[] | undefined, key);
    },
    [programmes],
  );
  const visibleChannels = useMemo(
    () => searchChannels(shownChannels, search, programmesOf),
    [shownChannels, search, programmesOf],
  );

  const open = (channel: GuideChannel) =>
    navigate(ROUTES.liveTv, { state: { channelData: channel, playChannelId: channelPlayId(channel) } });
  // Live TV plays the recording; only Xtream channels have archives.
  const catchUp = (programme: ViewProgramme, channel: GuideChannel) =>
    navigate(ROUTES.liveTv, {
      state: {
        channelData: channel,
        playChannelId: channelPlayId(channel),
        catchUp: { title: programme.title, start: programme.start, end: programme.end },
      },
    });
  const remind = (programme: ViewProgramme, channel: GuideChannel) =>
    void toggle(programme, { name: String(channel.name ?? ""), id: String(channelPlayId(channel) ?? "") });
  const toSettings = (tab: string) => {
    writeStored(SETTINGS_TAB_KEY, tab);
    navigate(ROUTES.settings);
  };

  const refresh = async () => {
    if (refreshing) return;
    const controller = new AbortController();
    refreshAbort.current = controller;
    const isXtream = playlist?.type === "xtream";
    if (isXtream) setRefreshing(true);
    try {
      const outcome = await refreshGuideForView(playlist, {
        store: appStore,
        signal: controller.signal,
        // Categories while the page gathers channels, then the guide's channels placed; the bar shows the whole download.
        onProgress: (p) =>
          epgMemory.getState().setLoadingState({
            isLoading: true,
            message: p.message,
            progress: p.phase === "channels" ? p.categoryIndex : p.successCount,
            total: p.phase === "channels" ? p.totalCategories : p.totalChannels,
            percentage: p.percentage,
          }),
      });
      if (controller.signal.aborted) return;
      if (outcome.ok) {
        setProgrammes({});
        setCategoryChannels({});
        if (category) epgMemory.getState().clearCategory(category);
        // The selected category loads afresh once the new guide is in.
        setTimeout(() => setReloadTick((t) => t + 1), 100);
      } else if (outcome.toSettings) {
        showToast({ type: "info", title: "TV Guide", message: outcome.message });
        toSettings(playlist?.epgUrl ? "epg" : "playlists");
      } else if (outcome.message) {
        showToast({ type: "error", title: "TV Guide", message: outcome.message });
      }
    } finally {
      if (refreshAbort.current === controller) refreshAbort.current = null;
      epgMemory.getState().setLoadingState(null);
      setRefreshing(false);
    }
  };
  const cancelRefresh = () => {
    refreshAbort.current?.abort();
    epgMemory.getState().setLoadingState(null);
    setRefreshing(false);
  };

  const selectCategory = (name: string) => {
    setSelected(name);
    epgMemory.getState().setActiveCategory(name);
  };

  const nothingShown = Object.keys(programmes).length === 0 && shownChannels.length === 0;
  if (loadingState?.isLoading && nothingShown && !refreshing) {
    return (
      <div className="page gv-page">
        <HeaderBar />
        <LoadingProgress loading={loadingState} full />
      </div>
    );
  }

  const dayEnd = addDays(dayStart, 1);
  return (
    <div className="page gv-page" data-testid="guide-view">
      <HeaderBar />
      <div className="gv-view">
        <CategoryPanel
          width={panel.width}
          categories={categories}
          selected={category}
          onSelect={selectCategory}
          onHome={() => navigate(ROUTES.home)}
          resize={panel.edge((x) => x)}
        />
        <main className="gv-main">
          <h1 className="visually-hidden">TV Guide</h1>
          <Toolbar
            dayStart={dayStart}
            search={search}
            mode={mode}
            refreshing={refreshing}
            onDay={(step) => setDayStart(step === 0 ? midnightOf(Date.now()) : addDays(dayStart, step))}
            onSearch={setSearch}
            onMode={setMode}
            onRefresh={() => void refresh()}
          />
          {timedOut && (
            <div className="gv-warning" role="alert">
              <p>EPG matching timed out for category &quot;{timedOut}&quot; after 30 seconds.</p>
              <p>Channels are displayed but EPG data may be incomplete.</p>
              <p>This usually means the EPG source doesn&apos;t contain matching channel IDs for this category.</p>
            </div>
          )}
          {loadingState?.isLoading && !refreshing && (
            <div className="gv-loading" role="status">
              <LoadingProgress loading={loadingState} full={false} />
              <p>Loading {activeCategory ?? category}...</p>
            </div>
          )}
          {category === null ? (
            <EmptyState
              loadingChannels={channelsLoading}
              categoryCount={categories.length}
              epgLastUpdated={playlist?.epgLastUpdated}
              onSettings={() => toSettings("epg")}
            />
          ) : mode === "timeline" ? (
            shownChannels.length === 0 ? (
              <p className="gv-message">No channels available</p>
            ) : (
              <GuideTimeline
                channels={visibleChannels}
                programmesOf={programmesOf}
                dayStart={dayStart}
                now={now}
                reminders={reminders}
                cellResize={cell.edge((x) => x - 280)}
                scrollKey={shownChannels}
                onOpen={open}
                onCatchUp={catchUp}
                onToggleReminder={remind}
              />
            )
          ) : (
            <GuideList
              channels={visibleChannels}
              programmesOf={programmesOf}
              dayStart={dayStart}
              dayEnd={dayEnd}
              now={now}
              reminders={reminders}
              openUpcoming={openUpcoming}
              onToggleUpcoming={(key) =>
                setOpenUpcoming((s) => {
                  const next = new Set(s);
                  if (!next.delete(key)) next.add(key);
                  return next;
                })
              }
              onOpen={open}
              onCatchUp={catchUp}
              onToggleReminder={remind}
            />
          )}
        </main>
      </div>
      {refreshing && <RefreshOverlay category={category} loading={loadingState} onCancel={cancelRefresh} />}
    </div>
  );
}
