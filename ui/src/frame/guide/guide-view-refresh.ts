// The guide view's refresh button: a new guide download for an Xtream source
// (an M3U source is sent to "Update Now" in the settings instead).
import type { StoreApi } from "zustand";
import { downloadFullEpg, type DownloadRequest } from "../../data/guide/download-full-epg";
import type { AppState } from "../../state/app-store";
import type { Playlist } from "../../state/types";

export type GuideViewRefresh =
  | { ok: true }
  /** `toSettings`: the view offers the way to the settings view. */
  | { ok: false; message: string; toSettings: boolean };

export async function refreshGuideForView(
  playlist: Playlist | null,
  options: {
    store: StoreApi<AppState>;
    download?: typeof downloadFullEpg;
    now?: () => Date;
    signal?: AbortSignal;
    onProgress?: DownloadRequest["onProgress"];
  },
): Promise<GuideViewRefresh> {
  const { store, download = downloadFullEpg, now = () => new Date(), signal, onProgress } = options;
  if (!playlist) return { ok: false, message: "No active playlist", toSettings: false };
  if (playlist.type === "m3u") {
    return {
      ok: false,
      message: playlist.epgUrl
        ? 'Please use the "Update Now" button in Settings → TV Guide to download EPG data for M3U playlists'
        : "Please add an EPG URL to your M3U playlist in Settings first",
      toSettings: true,
    };
  }
  const result = await download({
    playlistId: playlist.id,
    guideMappings: store.getState().guideMappings?.[playlist.id],
    server: playlist.server,
    username: playlist.username,
    password: playlist.password,
    clearOldData: true,
    hiddenCategories: store.getState().getPlaylistFilters(playlist.id).hiddenCategories,
    signal,
    onProgress,
  });
  // A cancelled download is the user's choice, not a failure to report.
  if (signal?.aborted) return { ok: false, message: "", toSettings: false };
  if (!result.success) return { ok: false, message: "Failed to download EPG data: Download failed", toSettings: false };
  store.getState().updatePlaylist(playlist.id, { epgLastUpdated: now().toISOString() });
  return { ok: true };
}
