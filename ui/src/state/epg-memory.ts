// The EPG memory store: programmes already looked up, per category, shared by
// the live view and the guide views for one run (never persisted).
import { createStore } from "zustand/vanilla";

export interface GuideProgramme {
  id?: string;
  channelId?: string;
  title: string;
  description?: string;
  start: string | Date | number;
  end: string | Date | number;
  timestamp?: number;
}

export interface CategoryEntry {
  category: string;
  /** Channel keys that have programmes. */
  channelIds: string[];
  programs: Record<string, GuideProgramme[]>;
  cachedAt: number;
  isStale: boolean;
}

export interface LoadingState {
  isLoading: boolean;
  message: string;
  progress: number;
  total: number;
  /** The whole task's share done, 0-100, when it is not progress / total (a guide download). */
  percentage?: number;
}

export interface EpgMemoryState {
  categoryCache: Map<string, CategoryEntry>;
  lastRefreshTime: number;
  loadingState: LoadingState | null;
  activeCategory: string | null;
  setCategoryCache(category: string, entry: CategoryEntry): void;
  getCategoryCache(category: string): CategoryEntry | null;
  isCategoryCached(category: string): boolean;
  isCategoryStale(category: string): boolean;
  clearCategory(category: string): void;
  clearAllCache(): void;
  setLoadingState(state: LoadingState | null): void;
  setActiveCategory(category: string | null): void;
  getCachedPrograms(channelKey: string): GuideProgramme[] | null;
  getTotalCachedChannels(): number;
}

export const STALE_AFTER_MS = 6 * 3_600_000;

export function createEpgMemory(now: () => number = Date.now) {
  return createStore<EpgMemoryState>()((set, get) => ({
    categoryCache: new Map(),
    lastRefreshTime: 0,
    loadingState: null,
    activeCategory: null,
    setCategoryCache: (category, entry) =>
      set((s) => ({ categoryCache: new Map(s.categoryCache).set(category, entry), lastRefreshTime: now() })),
    getCategoryCache: (category) => get().categoryCache.get(category) ?? null,
    isCategoryCached: (category) => (get().categoryCache.get(category)?.channelIds.length ?? 0) > 0,
    isCategoryStale: (category) => {
      const entry = get().categoryCache.get(category);
      return !entry || now() - entry.cachedAt > STALE_AFTER_MS;
    },
    clearCategory: (category) =>
      set((s) => {
        const next = new Map(s.categoryCache);
        next.delete(category);
        return { categoryCache: next };
      }),
    clearAllCache: () => set({ categoryCache: new Map(), lastRefreshTime: 0 }),
    setLoadingState: (loadingState) => set({ loadingState }),
    setActiveCategory: (activeCategory) => set({ activeCategory }),
    getCachedPrograms: (channelKey) => {
      const { activeCategory, categoryCache } = get();
      if (activeCategory === null) return null;
      return categoryCache.get(activeCategory)?.programs[channelKey] ?? null;
    },
    getTotalCachedChannels: () => {
      let total = 0;
      for (const entry of get().categoryCache.values()) total += entry.channelIds.length;
      return total;
    },
  }));
}

/** The one store of the running interface. */
export const epgMemory = createEpgMemory();
