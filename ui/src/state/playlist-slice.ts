import type { Playlist } from "./types";
import type { PlaylistSlice, Slice, StoreDeps } from "./store-types";

function keepPassword(deps: StoreDeps, playlist: Playlist): void {
  if (!playlist.password) return;
  deps.secrets.set(playlist.id, playlist.password).catch((error) => {
    console.error("[Storage] Failed to store the playlist password in the credential store:", String(error));
  });
}

const withActive = (playlists: Playlist[], activeId: string | null) =>
  playlists.map((p) => ({ ...p, active: p.id === activeId }));

export const createPlaylistSlice: Slice<PlaylistSlice> = (deps) => (set, get) => ({
  playlists: [],
  activePlaylistId: null,

  addPlaylist(input) {
    const playlist: Playlist = { ...input, id: input.id ?? deps.newId(), lastRefreshed: deps.now().toISOString() };
    keepPassword(deps, playlist);
    set((state) =>
      playlist.active
        ? {
            playlists: [...state.playlists.map((p) => ({ ...p, active: false })), playlist],
            activePlaylistId: playlist.id,
          }
        : { playlists: [...state.playlists, playlist] },
    );
  },

  updatePlaylist(id, changes) {
    set((state) => ({ playlists: state.playlists.map((p) => (p.id === id ? { ...p, ...changes, id } : p)) }));
    const updated = get().playlists.find((p) => p.id === id);
    if (updated && changes.password) keepPassword(deps, updated);
  },

  removePlaylist(id) {
    const state = get();
    const remaining = state.playlists.filter((p) => p.id !== id);
    let activeId = state.activePlaylistId;
    if (activeId === id) activeId = remaining[0]?.id ?? null;
    set({
      playlists: activeId ? withActive(remaining, activeId) : remaining,
      activePlaylistId: activeId,
      settings: { ...state.settings, epgAutoLoadCategories: [] },
    });
    if (state.playlists.some((p) => p.id === id)) {
      deps.secrets.remove(id).catch((error) => {
        console.error("[Storage] Failed to delete the playlist password from the credential store:", String(error));
      });
    }
  },

  setActivePlaylist(id) {
    const changed = get().activePlaylistId !== id;
    set((state) => ({
      activePlaylistId: id,
      playlists: withActive(state.playlists, id),
      ...(changed ? { channels: [], movies: [], series: [], vodCategories: [], seriesCategories: [] } : {}),
    }));
  },

  getActivePlaylist() {
    const { playlists, activePlaylistId } = get();
    return playlists.find((p) => p.id === activePlaylistId) ?? playlists.find((p) => p.active) ?? null;
  },

  logout() {
    set((state) => ({
      activePlaylistId: null,
      playlists: state.playlists.map((p) => ({ ...p, active: false })),
      channels: [],
      movies: [],
      series: [],
    }));
  },
});
