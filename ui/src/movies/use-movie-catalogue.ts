// The Movies view's content: the source's VOD categories and the movies of
// the selected one, fetched only when the store does not cover it yet.
import { useCallback, useEffect, useEffectEvent, useMemo, useRef, useState } from "react";
import { channelCache } from "../data/cache/channel-cache";
import { xtreamApi } from "../data/xtream/xtream-api";
import { isMovieCategoryHidden, type VisibilityRules } from "../frame/content-visibility";
import { emptyFilters } from "../state/defaults";
import { appStore, useAppStore } from "../state/app-store";
import type { Category, Playlist } from "../state/types";
import { ALL_ID, FAVORITES_ID, needsLoad, type CatalogueCategory } from "../components/catalogue/catalogue-rules";
import { mergeMovies, movieFromStream } from "./catalogue-rules";

const TAG = "[Movies]";
export const CATEGORIES_FAILED = "Failed to load categories. Please check your connection.";
const RETRY_MS = 1000;

const isXtream = (p: Playlist | null): p is Playlist =>
  !!p && p.type === "xtream" && !!p.server && !!p.username && !!p.password;

const isActive = (source: Playlist) => appStore.getState().activePlaylistId === source.id;

const wait = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

const messageOf = (error: unknown) => (error instanceof Error ? error.message : String(error));

/** The categories the panel shows: not hidden, and not locked while the lock is on. */
export function visibleCategories(list: readonly Category[], rules: VisibilityRules): CatalogueCategory[] {
  return list
    .map((c) => ({ id: String(c.category_id), name: String(c.category_name ?? "") }))
    .filter((c) => !isMovieCategoryHidden(rules, c.id));
}

export function useMovieCatalogue(playlist: Playlist | null) {
  const movies = useAppStore((s) => s.movies);
  const vodCategories = useAppStore((s) => s.vodCategories);
  const hidden = useAppStore((s) =>
    s.activePlaylistId ? (s.contentFilters[s.activePlaylistId]?.hiddenVodCategories ?? null) : null,
  );
  const lockedCategories = useAppStore((s) => s.lockedCategories);
  const isParentalLocked = useAppStore((s) => s.isParentalLocked);

  const [selected, setSelected] = useState<string>(ALL_ID);
  const [ready, setReady] = useState(false);
  const [loading, setLoading] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [categoriesFailed, setCategoriesFailed] = useState(false);
  // Categories fetched in this visit: one that came back empty is not asked again and again.
  const fetched = useRef(new Set<string>());
  const inFlight = useRef<string | null>(null);
  // A category the user (or an intent) chose is never replaced by the automatic pick.
  const chosen = useRef(false);
  // True while the store holds only the genres fetched here, not the whole catalogue.
  const partial = useRef(false);

  const rules: VisibilityRules = useMemo(
    () => ({
      filters: { ...emptyFilters(), hiddenVodCategories: hidden ?? [] },
      lockedCategories,
      isParentalLocked,
    }),
    [hidden, lockedCategories, isParentalLocked],
  );
  const rulesRef = useRef(rules);
  rulesRef.current = rules;
  const categories = useMemo(() => visibleCategories(vodCategories, rules), [vodCategories, rules]);

  const loadCategory = useCallback(async (source: Playlist, categoryId: string) => {
    if (inFlight.current === categoryId) return;
    inFlight.current = categoryId;
    fetched.current.add(categoryId);
    setLoading(true);
    setError(null);
    try {
      let streams: Record<string, unknown>[];
      const ask = () => xtreamApi.getVodStreams(categoryId === ALL_ID ? undefined : categoryId);
      try {
        streams = await ask();
      } catch (first) {
        console.warn(`${TAG} Loading movies failed, trying once more:`, messageOf(first));
        await wait(RETRY_MS);
        streams = await ask();
      }
      if (!isActive(source)) return;
      const loaded = streams.map(movieFromStream);
      const before = appStore.getState().movies;
      const list = categoryId === ALL_ID ? loaded : mergeMovies(before, loaded);
      if (categoryId === ALL_ID) partial.current = false;
      else if (before.length === 0) partial.current = true;
      appStore.getState().setMovies(list);
      void channelCache.saveMovies(source.id, list).catch(() => {});
    } catch (failure) {
      if (isActive(source)) setError("Failed to load movies: " + messageOf(failure));
    } finally {
      if (inFlight.current === categoryId) inFlight.current = null;
      setLoading(false);
    }
  }, []);

  const loadCategories = useCallback(async (source: Playlist) => {
    setError(null);
    setCategoriesFailed(false);
    setLoading(true);
    try {
      xtreamApi.setCredentials({
        server: source.server ?? "",
        username: source.username ?? "",
        password: source.password ?? "",
      });
      const list = (await xtreamApi.getVodCategories()) as Category[];
      if (!isActive(source)) return;
      appStore.getState().setVodCategories(list);
      setReady(true);
      if (chosen.current || appStore.getState().movies.length > 0) return;
      // The store's new list is not drawn yet: pick from the answer itself.
      const shown = visibleCategories(list, rulesRef.current);
      setSelected((current) => {
        if (current === ALL_ID || (current !== FAVORITES_ID && !shown.some((c) => c.id === current))) {
          return shown[0]?.id ?? current;
        }
        return current;
      });
    } catch (failure) {
      console.error(`${TAG} Failed to load categories:`, messageOf(failure));
      if (isActive(source)) {
        setError(CATEGORIES_FAILED);
        setCategoriesFailed(true);
      }
    } finally {
      setLoading(false);
    }
  }, []);

  const onSourceOrLockChange = useEffectEvent(() => {
    setReady(false);
    fetched.current.clear();
    if (isXtream(playlist)) void loadCategories(playlist);
  });
  const onSourceChange = useEffectEvent(() => {
    chosen.current = false;
    partial.current = false;
  });
  const playlistId = playlist?.id;
  useEffect(() => onSourceChange(), [playlistId]);
  useEffect(() => onSourceOrLockChange(), [playlistId, isParentalLocked, lockedCategories]);

  // A category the store does not cover yet is fetched once it is selected.
  useEffect(() => {
    if (!ready || !isXtream(playlist) || fetched.current.has(selected)) return;
    const wholeMissing = selected === ALL_ID && partial.current;
    if (wholeMissing || needsLoad(selected, movies)) void loadCategory(playlist, selected);
  }, [ready, playlist, selected, movies, loadCategory]);

  const refresh = useCallback(() => {
    if (!isXtream(playlist)) return;
    appStore.getState().setMovies([]);
    appStore.getState().setVodCategories([]);
    fetched.current.clear();
    chosen.current = false;
    partial.current = false;
    setReady(false);
    setSelected(ALL_ID);
    void loadCategories(playlist);
  }, [playlist, loadCategories]);

  const retry = useCallback(() => {
    if (!isXtream(playlist)) return;
    if (categoriesFailed) void loadCategories(playlist);
    else {
      fetched.current.delete(selected);
      void loadCategory(playlist, selected);
    }
  }, [playlist, categoriesFailed, selected, loadCategories, loadCategory]);

  const select = useCallback((id: string) => {
    chosen.current = true;
    setSelected(id);
  }, []);

  return { movies, categories, selected, select, loading, error, refresh, retry, rules };
}
