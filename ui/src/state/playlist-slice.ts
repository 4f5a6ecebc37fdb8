import type { Playlist } from "./types";
import type { AppState, PlaylistSlice, Slice, StoreDeps } from "./store-types";

type StoreSet = (change: (state: AppState) => Partial<AppState>) => void;

/**
 * Moves a password into the credential store. When the store refuses it,
 * the playlist is listed in `unsavedPasswords`, so that the persisted form
 * keeps the password (enciphered, as before) until a later move succeeds:
 * a password is never dropped.
 */
function keepPassword(deps: StoreDeps, playlist: Playlist, set: StoreSet, get: () => AppState): void {
  const { id, password } = playlist;
  if (!password) return;
  const stillSame = () => get().playlists.find((p) => p.id === id)?.password === password;
  deps.secrets.set(id, password).then(
    () => {
      if (stillSame() && get().unsavedPasswords.includes(id)) {
        set((state) => ({ unsavedPasswords: state.unsavedPasswords.filter((x) => x !== id) }));
      }
    },
    (error) => {
      console.error("[Storage] Failed to store the playlist password in the credential store:", String(error));
      if (stillSame() && !get().unsavedPasswords.includes(id)) {
        set((state) => ({ unsavedPasswords: [...state.unsavedPasswords, id] }));
      }
    },
  );
}

const withActive = (playlists: Playlist[], activeId: string | null) =>
  playlists.map((p) => ({ ...p, active: p.id === activeId }));

export const createPlaylistSlice: Slice<PlaylistSlice> = (deps) => (set, get) => ({
  playlists: [],
  activePlaylistId: null,
  unsavedPasswords: [],

  addPlaylist(input) {
    const playlist: Playlist = { ...input, id: input.id ?? deps.newId(), lastRefreshed: deps.now().toISOString() };
    set((state) =>
      playlist.active
        ? {
            playlists: [...state.playlists.map((p) => ({ ...p, active: false })), playlist],
            activePlaylistId: playlist.id,
          }
        : { playlists: [...state.playlists, playlist] },
    );
    keepPassword(deps, playlist, set, get);
  },

  updatePlaylist(id, changes) {
    set((state) => ({ playlists: state.playlists.map((p) => (p.id === id ? { ...p, ...changes, id } : p)) }));
    const updated = get().playlists.find((p) => p.id === id);
    if (updated && changes.password) keepPassword(deps, updated, set, get);
  },

  removePlaylist(id) {
    const state = get();
    const remaining = state.playlists.filter((p) => p.id !== id);
    let activeId = state.activePlaylistId;
    if (activeId === id) activeId = remaining[0]?.id ?? null;
    // Guide channels chosen by hand belong to the source's channels: they go with it.
    const guideMappings = { ...state.guideMappings };
    delete guideMappings[id];
    set({
      guideMappings,
      playlists: activeId ? withActive(remaining, activeId) : remaining,
      activePlaylistId: activeId,
      settings: { ...state.settings, epgAutoLoadCategories: [] },
      unsavedPasswords: state.unsavedPasswords.filter((x) => x !== id),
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
