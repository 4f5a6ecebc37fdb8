// The Series view's content: the source's series categories and the series
// of the selected one, read from the channel cache first and fetched only
// when the store does not cover the category yet.
import { useCallback, useEffect, useEffectEvent, useMemo, useRef, useState } from "react";
import {
  ALL_ID,
  FAVORITES_ID,
  needsLoad,
  visibleCategories,
  type CategoryRules,
} from "../components/catalogue/catalogue-rules";
import { channelCache } from "../data/cache/channel-cache";
import { seriesRecords } from "../data/sources/records";
import { xtreamApi } from "../data/xtream/xtream-api";
import { appStore, useAppStore } from "../state/app-store";
import type { Category, Playlist } from "../state/types";
import { mergeSeries } from "./series-rules";

const TAG = "[Series]";
export const CATEGORIES_FAILED = "Failed to load categories. Please check your connection.";

export const isXtream = (p: Playlist | null): p is Playlist =>
  !!p && p.type === "xtream" && !!p.server && !!p.username && !!p.password;

const isActive = (source: Playlist) => appStore.getState().activePlaylistId === source.id;
const messageOf = (error: unknown) => (error instanceof Error ? error.message : String(error));

export function useSeriesCatalogue(playlist: Playlist | null, search: string) {
  const series = useAppStore((s) => s.series);
  const seriesCategories = useAppStore((s) => s.seriesCategories);
  const hidden = useAppStore((s) =>
    s.activePlaylistId ? (s.contentFilters[s.activePlaylistId]?.hiddenSeriesCategories ?? null) : null,
  );
  const lockedCategories = useAppStore((s) => s.lockedCategories);
  const isParentalLocked = useAppStore((s) => s.isParentalLocked);

  const [selected, setSelected] = useState<string>(ALL_ID);
  const [ready, setReady] = useState(false);
  const [loading, setLoading] = useState(false);
  const [error, setError] = useState<string | null>(null);
  // Categories fetched in this visit: one that came back empty is not asked again and again.
  const fetched = useRef(new Set<string>());
  const inFlight = useRef<string | null>(null);
  // A category the user (or an intent) chose is never replaced by the automatic pick.
  const chosen = useRef(false);
  const searchRef = useRef(search);
  searchRef.current = search;

  const rules: CategoryRules = useMemo(
    () => ({ hidden: hidden ?? [], locked: lockedCategories, parentalLocked: isParentalLocked }),
    [hidden, lockedCategories, isParentalLocked],
  );
  const rulesRef = useRef(rules);
  rulesRef.current = rules;
  const categories = useMemo(() => visibleCategories(seriesCategories, rules), [seriesCategories, rules]);

  const loadCategory = useCallback(async (source: Playlist, categoryId: string) => {
    if (inFlight.current === categoryId) return;
    inFlight.current = categoryId;
    fetched.current.add(categoryId);
    setLoading(true);
    try {
      const loaded = seriesRecords(await xtreamApi.getSeries(categoryId === ALL_ID ? undefined : categoryId));
      if (!isActive(source)) return;
      const list = categoryId === ALL_ID ? loaded : mergeSeries(appStore.getState().series, loaded);
      appStore.getState().setSeries(list);
      void channelCache.saveSeries(source.id, list).catch(() => {});
    } catch (failure) {
      console.error(`${TAG} Failed to load series:`, messageOf(failure));
    } finally {
      if (inFlight.current === categoryId) inFlight.current = null;
      setLoading(false);
    }
  }, []);

  const loadCategories = useCallback(async (source: Playlist, fromCache = true) => {
    setError(null);
    setLoading(true);
    try {
      if (fromCache && appStore.getState().series.length === 0) {
        const cached = await channelCache.loadSeries(source.id).catch(() => null);
        if (cached && cached.length > 0 && isActive(source) && appStore.getState().series.length === 0) {
          appStore.getState().setSeries(cached);
          console.log(`${TAG} Loaded ${cached.length} series from the cache`);
        }
      }
      if (!isXtream(source)) return;
      xtreamApi.setCredentials({
        server: source.server ?? "",
        username: source.username ?? "",
        password: source.password ?? "",
      });
      const list = (await xtreamApi.getSeriesCategories()) as Category[];
      if (!isActive(source)) return;
      appStore.getState().setSeriesCategories(list);
      setReady(true);
      if (chosen.current || searchRef.current) return;
      // The store's new list is not drawn yet: pick from the answer itself.
      const shown = visibleCategories(list, rulesRef.current);
      const holdsSeries = appStore.getState().series.length > 0;
      setSelected((current) => {
        const gone = current !== FAVORITES_ID && current !== ALL_ID && !shown.some((c) => c.id === current);
        if (current === ALL_ID || (!holdsSeries && gone)) return shown[0]?.id ?? current;
        return current;
      });
    } catch (failure) {
      console.error(`${TAG} Failed to load categories:`, messageOf(failure));
      if (isActive(source)) setError(CATEGORIES_FAILED);
    } finally {
      setLoading(false);
    }
  }, []);

  const onSourceOrLockChange = useEffectEvent(() => {
    setReady(false);
    fetched.current.clear();
    chosen.current = false;
    if (playlist) void loadCategories(playlist);
  });
  const playlistId = playlist?.id;
  useEffect(() => onSourceOrLockChange(), [playlistId, isParentalLocked, lockedCategories]);

  // A category the store does not cover yet is fetched once it is selected.
  useEffect(() => {
    if (!ready || !isXtream(playlist) || fetched.current.has(selected)) return;
    if (needsLoad(selected, series)) void loadCategory(playlist, selected);
  }, [ready, playlist, selected, series, loadCategory]);

  const refresh = useCallback(() => {
    if (!isXtream(playlist)) return;
    appStore.getState().setSeries([]);
    appStore.getState().setSeriesCategories([]);
    fetched.current.clear();
    chosen.current = false;
    setReady(false);
    setSelected(ALL_ID);
    void loadCategories(playlist, false);
  }, [playlist, loadCategories]);

  const retry = useCallback(() => {
    if (playlist) void loadCategories(playlist);
  }, [playlist, loadCategories]);

  const select = useCallback((id: string) => {
    chosen.current = true;
    setSelected(id);
  }, []);

  return { series, categories, selected, select, loading, error, refresh, retry };
}
