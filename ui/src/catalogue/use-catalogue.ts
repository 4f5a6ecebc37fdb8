// A catalogue's content (movies or series): the source's categories and the
// items of the selected one, fetched only when the store does not cover it
// yet, merged into the store and saved to the channel cache.
import { useCallback, useEffect, useEffectEvent, useMemo, useRef, useState } from "react";
import type { VisibilityRules } from "../frame/content-visibility";
import { sourceClient } from "../data/xtream/xtream-api";
import { yieldToInterface } from "../lib/yield-to-interface";
import { emptyFilters } from "../state/defaults";
import { appStore, useAppStore } from "../state/app-store";
import type { Category, Playlist } from "../state/types";
import { CATEGORIES_FAILED, isXtream, orderedOf, type CatalogueKind } from "./catalogue-kinds";
import {
  ALL_ID,
  favoriteIdsOf,
  mergeById,
  needsLoad,
  openingCategory,
  searchedItems,
  warmLowerNames,
  type CatalogueCategory,
} from "./catalogue-rules";
import { useCatalogueSort } from "./use-catalogue-sort";

const RETRY_MS = 1000;

const isActive = (source: Playlist) => appStore.getState().activePlaylistId === source.id;
const wait = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));
const messageOf = (error: unknown) => (error instanceof Error ? error.message : String(error));

/** The categories the panel shows: not hidden, and not locked while the lock is on. */
export function visibleCategories<T extends Record<string, unknown>>(
  kind: CatalogueKind<T>,
  list: readonly Category[],
  rules: VisibilityRules,
): CatalogueCategory[] {
  return list
    .map((c) => ({ id: String(c.category_id), name: String(c.category_name ?? "") }))
    .filter((c) => !kind.isCategoryHidden(rules, c.id));
}

export function useCatalogue<T extends Record<string, unknown>>(
  kind: CatalogueKind<T>,
  playlist: Playlist | null,
  search: string,
) {
  const items = useAppStore(kind.items);
  const storeCategories = useAppStore(kind.categories);
  const hidden = useAppStore((s) =>
    s.activePlaylistId ? (s.contentFilters[s.activePlaylistId]?.[kind.hiddenField] ?? null) : null,
  );
  const lockedCategories = useAppStore((s) => s.lockedCategories);
  const isParentalLocked = useAppStore((s) => s.isParentalLocked);

  const [selected, setSelected] = useState<string>(ALL_ID);
  const [ready, setReady] = useState(false);
  const [loading, setLoading] = useState(false);
  const [categoriesFailed, setCategoriesFailed] = useState(false);
  // The category whose list failed: its error shows only while it is selected
  // (other categories the store holds stay visible), and Retry asks for it again.
  const [failure, setFailure] = useState<{ categoryId: string; message: string } | null>(null);
  // Categories fetched in this visit: one that came back empty is not asked again and again.
  const fetched = useRef(new Set<string>());
  const inFlight = useRef<string | null>(null);
  // A category the user (or an intent) chose is never replaced by the automatic pick.
  const chosen = useRef(false);
  // True while the store holds only the categories fetched here, not the whole catalogue.
  const partial = useRef(false);
  const searchRef = useRef(search);
  searchRef.current = search;

  const rules: VisibilityRules = useMemo(
    () => ({ filters: { ...emptyFilters(), [kind.hiddenField]: hidden ?? [] }, lockedCategories, isParentalLocked }),
    [kind, hidden, lockedCategories, isParentalLocked],
  );
  const rulesRef = useRef(rules);
  rulesRef.current = rules;
  const categories = useMemo(() => visibleCategories(kind, storeCategories, rules), [kind, storeCategories, rules]);

  const loadCategory = useCallback(
    async (source: Playlist, categoryId: string) => {
      if (inFlight.current === categoryId) return;
      inFlight.current = categoryId;
      fetched.current.add(categoryId);
      setLoading(true);
      setFailure((f) => (f?.categoryId === categoryId ? null : f));
      try {
        const api = sourceClient(source);
        const ask = () => kind.fetchItems(api, categoryId === ALL_ID ? undefined : categoryId);
        let loaded: T[];
        try {
          loaded = await ask();
        } catch (first) {
          console.warn(`${kind.tag} Loading the list failed, trying once more:`, messageOf(first));
          await wait(RETRY_MS);
          loaded = await ask();
        }
        if (!isActive(source)) return;
        const before = kind.items(appStore.getState());
        const list = categoryId === ALL_ID ? loaded : mergeById(before, loaded, kind.idOf);
        if (categoryId === ALL_ID) partial.current = false;
        else if (before.length === 0) partial.current = true;
        kind.setItems(list);
        void kind.saveCache(source.id, list).catch(() => {});
      } catch (failure) {
        console.error(`${kind.tag} Failed to load the list:`, messageOf(failure));
        // Not fetched: coming back to it, or Retry, asks again.
        fetched.current.delete(categoryId);
        if (isActive(source)) setFailure({ categoryId, message: kind.listFailure + messageOf(failure) });
      } finally {
        if (inFlight.current === categoryId) inFlight.current = null;
        setLoading(false);
      }
    },
    [kind],
  );

  const loadCategories = useCallback(
    async (source: Playlist, fromCache = true) => {
      setCategoriesFailed(false);
      setLoading(true);
      try {
        if (fromCache && kind.loadCache && kind.items(appStore.getState()).length === 0) {
          const cached = await kind.loadCache(source.id).catch(() => null);
          if (cached && cached.length > 0 && isActive(source) && kind.items(appStore.getState()).length === 0) {
            kind.setItems(cached);
            console.log(`${kind.tag} Loaded ${cached.length} from the cache`);
          }
        }
        if (!isXtream(source)) return;
        const list = await kind.fetchCategories(sourceClient(source));
        if (!isActive(source)) return;
        kind.setCategories(list);
        setReady(true);
        if (chosen.current || searchRef.current) return;
        // The store's new list is not drawn yet: pick from the answer itself.
        const shown = visibleCategories(kind, list, rulesRef.current);
        const holdsItems = kind.items(appStore.getState()).length > 0;
        setSelected((current) => openingCategory(current, shown, { holdsItems, pickWhenHeld: kind.openFirstWhenHeld }));
      } catch (failure) {
        console.error(`${kind.tag} Failed to load categories:`, messageOf(failure));
        if (isActive(source)) setCategoriesFailed(true);
      } finally {
        setLoading(false);
      }
    },
    [kind],
  );

  const onSourceOrLockChange = useEffectEvent(() => {
    setReady(false);
    fetched.current.clear();
    setFailure(null);
    if (playlist && (kind.loadCache || isXtream(playlist))) void loadCategories(playlist);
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
    if (failure?.categoryId === selected) return;
    const wholeMissing = selected === ALL_ID && partial.current;
    if (wholeMissing || needsLoad(selected, items)) void loadCategory(playlist, selected);
  }, [ready, playlist, selected, items, failure, loadCategory]);

  const refresh = useCallback(() => {
    if (!isXtream(playlist)) return;
    kind.setItems([]);
    kind.setCategories([]);
    fetched.current.clear();
    chosen.current = false;
    partial.current = false;
    setFailure(null);
    setReady(false);
    setSelected(ALL_ID);
    void loadCategories(playlist, false);
  }, [kind, playlist, loadCategories]);

  const retry = useCallback(() => {
    if (!isXtream(playlist)) return;
    if (categoriesFailed) void loadCategories(playlist);
    else if (failure) void loadCategory(playlist, failure.categoryId);
  }, [playlist, categoriesFailed, failure, loadCategories, loadCategory]);

  const select = useCallback((id: string) => {
    chosen.current = true;
    setSelected(id);
  }, []);

  const error = categoriesFailed ? CATEGORIES_FAILED : failure?.categoryId === selected ? failure.message : null;
  return { items, categories, selected, select, loading, error, refresh, retry, rules };
}

/** A catalogue view's list: the content, the search, the remembered sort, the favourites and what is shown. */
export function useCatalogueView<T extends Record<string, unknown>>(kind: CatalogueKind<T>, playlist: Playlist | null) {
  const [search, setSearch] = useState("");
  const catalogue = useCatalogue(kind, playlist, search);
  const sort = useCatalogueSort(kind);
  const favorites = useAppStore((s) => s.favorites);
  const playlistId = playlist?.id;
  const favoriteIds = useMemo(() => favoriteIdsOf(favorites, kind.type, playlistId), [favorites, kind, playlistId]);
  const { items, selected, rules } = catalogue;
  const { sortBy, order } = sort;
  useEffect(() => {
    let wanted = true;
    void warmLowerNames(items, () => wanted, yieldToInterface);
    return () => {
      wanted = false;
    };
  }, [items]);
  // Sorted once per list and sort; a search keystroke only filters the sorted list.
  const ordered = useMemo(
    () => orderedOf(kind, { items, category: selected, sortBy, order, favoriteIds, rules }),
    [kind, items, selected, sortBy, order, favoriteIds, rules],
  );
  const shown = useMemo(() => searchedItems(ordered, search), [ordered, search]);
  return { ...catalogue, search, setSearch, sort, favoriteIds, shown };
}
