// The mini guide's data: loaded when it opens (or the channels change) unless
// what it has is fresh, refreshed on demand, and kept as long as Live TV is.
import { useCallback, useEffect, useRef, useState } from "react";
import type { MatchableChannel } from "../data/guide/guide-matching";
import { guideStore } from "../data/guide/guide-store";
import { timeShiftHours } from "../data/guide/programmes";
import { xmltvUrl } from "../data/xtream/xtream-urls";
import { settingOf } from "../state/defaults";
import { epgMemory } from "../state/epg-memory";
import type { Playlist, Settings } from "../state/types";
import type { LiveChannel } from "./live-channel";
import { loadMiniGuide, type GuideFileFetcher, type ProgrammeMap } from "./mini-guide-load";
import { guideCategory, isReusable } from "./mini-guide-rules";

const FAILED_SHOWN_MS = 2_000;
const CLOCK_MS = 60_000;

export interface MiniGuideData {
  programmes: ProgrammeMap;
  loading: boolean;
  refreshing: boolean;
  loaded: boolean;
  status: string;
  now: number;
  refresh(): void;
}

export function useMiniGuide(options: {
  open: boolean;
  channels: readonly LiveChannel[];
  playlist: Playlist | null;
  settings: Settings;
  manual?: Readonly<Record<string, string>>;
  /** Fetches and reads one guide address; without it, guide files are not fetched. */
  fetchGuide?: GuideFileFetcher;
}): MiniGuideData {
  const { open, channels, playlist, settings, manual, fetchGuide } = options;
  const [programmes, setProgrammes] = useState<ProgrammeMap>({});
  const [loading, setLoading] = useState(false);
  const [refreshing, setRefreshing] = useState(false);
  const [loaded, setLoaded] = useState(false);
  const [status, setStatus] = useState("");
  const [now, setNow] = useState(() => Date.now());
  const busy = useRef(false);

  useEffect(() => {
    if (!open) return;
    setNow(Date.now());
    const timer = setInterval(() => setNow(Date.now()), CLOCK_MS);
    return () => clearInterval(timer);
  }, [open]);

  const load = useCallback(async () => {
    if (!playlist) return;
    const shift = timeShiftHours(playlist.guideTimeShift);
    const result = await loadMiniGuide(channels as unknown as readonly MatchableChannel[], {
      cached: (category) => epgMemory.getState().getCategoryCache(category),
      remember: (category, entry) => epgMemory.getState().setCategoryCache(category, entry),
      readKeys: async () => (await guideStore.loadGuideKeys(playlist.id)).map((stored) => stored.key),
      readLists: (keys) => guideStore.loadLists(playlist.id, keys, shift),
      fetchGuide,
      addresses: {
        epgUrl: playlist.epgUrl,
        additionalEpgUrls: playlist.additionalEpgUrls,
        providerUrl:
          playlist.type === "xtream" && playlist.server && playlist.username && playlist.password
            ? xmltvUrl({ server: playlist.server, username: playlist.username, password: playlist.password })
            : undefined,
        days: Number(settingOf(settings, "epgDaysToLoad")) || 3,
      },
      manual,
      shiftHours: shift,
      status: setStatus,
      now: Date.now,
    });
    if (result.from !== "none" || Object.keys(result.programmes).length > 0) setProgrammes(result.programmes);
  }, [playlist, channels, settings, manual, fetchGuide]);

  const run = useCallback(async () => {
    if (busy.current) return;
    busy.current = true;
    setLoading(true);
    try {
      await load();
    } catch (error) {
      console.error("MiniGuide EPG Load failed", error);
    } finally {
      busy.current = false;
      setLoading(false);
      setStatus("");
      setLoaded(true);
    }
  }, [load]);

  // On opening and when the number of channels changes: keep fresh data, else load.
  const loadedRef = useRef(false);
  loadedRef.current = loaded;
  const channelCount = channels.length;
  const runRef = useRef(run);
  runRef.current = run;
  const channelsRef = useRef(channels);
  channelsRef.current = channels;
  // Only opening and a new number of channels reload; the list itself is read when loading.
  useEffect(() => {
    if (!open || channelCount === 0) return;
    if (loadedRef.current) {
      const category = guideCategory(channelsRef.current);
      const entry = category === null ? null : epgMemory.getState().getCategoryCache(category);
      if (isReusable(entry, Date.now())) return;
    }
    void runRef.current();
  }, [open, channelCount]);

  const refresh = useCallback(() => {
    if (busy.current) return;
    busy.current = true;
    setRefreshing(true);
    setStatus("Refreshing from cache...");
    load()
      .then(() => setStatus(""))
      .catch((error) => {
        console.error("MiniGuide EPG Load failed", error);
        setStatus("Refresh failed");
        setTimeout(() => setStatus((text) => (text === "Refresh failed" ? "" : text)), FAILED_SHOWN_MS);
      })
      .finally(() => {
        busy.current = false;
        setRefreshing(false);
        setLoaded(true);
      });
  }, [load]);

  return { programmes, loading, refreshing, loaded, status, now, refresh };
}
