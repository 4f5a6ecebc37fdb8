// "Update Now": the checks before a guide download of the active source, the
// download itself, and what a successful one writes back to the store.
import type { StoreApi } from "zustand";
import { channelCache } from "../../data/cache/channel-cache";
import {
  CANCELLED,
  downloadFullEpg,
  type DownloadProgress,
  type DownloadResult,
} from "../../data/guide/download-full-epg";
import type { AppState } from "../../state/app-store";
import type { Playlist } from "../../state/types";

export const UPDATE_QUESTION_TITLE = "Download EPG Data (Comprehensive Matching)";
export const UPDATE_QUESTION = [
  "EPG data will be downloaded for all channels of this playlist and matched globally against every guide channel.",
  "This includes comprehensive matching algorithms for better EPG coverage.",
  "This may take 10-15 minutes depending on your provider.",
  "Continue?",
].join("\n\n");

/** Why the active source cannot be updated, or null. */
export function guideUpdateProblem(playlist: Playlist | null | undefined): string | null {
  if (!playlist) return "No active playlist found. Please add a playlist first.";
  if (playlist.type === "m3u" && !playlist.epgUrl) {
    return "Please add an EPG URL to this M3U playlist first (Edit Playlist → EPG URL).";
  }
  if (playlist.type === "xtream" && (!playlist.server || !playlist.username)) {
    return "Invalid playlist configuration. Please check your Xtream settings.";
  }
  return null;
}

export interface GuideUpdateOptions {
  store: StoreApi<AppState>;
  signal: AbortSignal;
  onProgress: (progress: DownloadProgress) => void;
  download?: typeof downloadFullEpg;
  now?: () => Date;
}

export async function runGuideUpdate(playlist: Playlist, options: GuideUpdateOptions): Promise<DownloadResult> {
  const { store, signal, onProgress, download = downloadFullEpg, now = () => new Date() } = options;
  const result = await download({
    playlistId: playlist.id,
    guideMappings: store.getState().guideMappings?.[playlist.id],
    server: playlist.server ?? "",
    username: playlist.username ?? "",
    password: playlist.password ?? "",
    epgUrl: playlist.epgUrl,
    additionalEpgUrls: playlist.additionalEpgUrls,
    clearOldData: true,
    hiddenCategories: store.getState().getPlaylistFilters(playlist.id).hiddenCategories,
    signal,
    onProgress,
  });
  if (result.success) {
    store.getState().updatePlaylist(playlist.id, { epgLastUpdated: now().toISOString() });
    if (store.getState().activePlaylistId !== playlist.id) return result;
    // Only a provider's channels are fetched anew by the download: a playlist
    // file's are read again only when the store has none yet.
    if (playlist.type !== "xtream" && store.getState().channels.length > 0) return result;
    const channels = await channelCache.loadChannels(playlist.id);
    if (channels && channels.length > 0 && store.getState().activePlaylistId === playlist.id) {
      store.getState().setChannels(channels);
    }
  }
  return result;
}

/** The failure text the user sees; none for a cancelled download. */
export function updateFailureText(result: DownloadResult): string | null {
  if (result.success) return null;
  const last = result.errors.at(-1)?.error ?? "Unknown error";
  return last === CANCELLED ? null : `EPG download failed: ${last}`;
}
