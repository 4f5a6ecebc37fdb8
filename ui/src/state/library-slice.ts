import { favoriteOf } from "./favorites";
import { recordWatched, withinLastThirtyDays } from "./history";
import type { LibrarySlice, Slice } from "./store-types";

export const createLibrarySlice: Slice<LibrarySlice> = (deps) => (set, get) => ({
  favorites: [],
  recentlyWatched: [],

  addFavorite(item) {
    const playlistId = get().activePlaylistId ?? undefined;
    set((state) => ({
      favorites: [
        ...state.favorites,
        {
          ...item,
          id: deps.newId(),
          addedAt: deps.now().toISOString(),
          ...(playlistId ? { playlistId } : {}),
        },
      ],
    }));
  },
  removeFavorite: (id) => set((state) => ({ favorites: state.favorites.filter((f) => f.id !== id) })),
  reorderFavorites: (favorites) => set({ favorites }),
  isFavorite(type, itemId) {
    const { favorites, activePlaylistId } = get();
    return favoriteOf(favorites, type, itemId, activePlaylistId) !== undefined;
  },

  addToRecentlyWatched(item) {
    // The entry keeps its source: the same id in another source is another item.
    const playlistId = get().activePlaylistId ?? undefined;
    const kept = playlistId ? { ...item, playlistId } : item;
    set((state) => ({ recentlyWatched: recordWatched(state.recentlyWatched, kept, deps.now(), deps.newId) }));
  },
  updateWatchProgress: (id, progress) =>
    set((state) => ({ recentlyWatched: state.recentlyWatched.map((e) => (e.id === id ? { ...e, progress } : e)) })),
  clearRecentlyWatched: () => set({ recentlyWatched: [] }),
  forceClearRecentlyWatched: () => set({ recentlyWatched: [] }),
  cleanupRecentlyWatched: () =>
    set((state) => ({ recentlyWatched: withinLastThirtyDays(state.recentlyWatched, deps.now()) })),
  // Runs whenever the dashboard opens: the history is replaced (and stored) only when an entry goes.
  cleanupUnknownEntries: () =>
    set((state) =>
      state.recentlyWatched.some((e) => e.name === "Unknown")
        ? { recentlyWatched: state.recentlyWatched.filter((e) => e.name !== "Unknown") }
        : state,
    ),
  removeFromHistory: (id) => set((state) => ({ recentlyWatched: state.recentlyWatched.filter((e) => e.id !== id) })),
  removeMultipleFromHistory(ids) {
    const drop = new Set(ids);
    set((state) => ({ recentlyWatched: state.recentlyWatched.filter((e) => !drop.has(e.id)) }));
  },
});
