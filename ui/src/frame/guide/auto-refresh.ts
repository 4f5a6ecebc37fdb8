// The automatic guide refresh: a first check a minute after start, then one
// every 5 minutes; a refresh runs only for an Xtream source whose guide was
// once downloaded by hand, when the interval has passed and nothing plays.
import type { StoreApi } from "zustand";
import { downloadFullEpg, isGuideDownloadRunning } from "../../data/guide/download-full-epg";
import type { AppState } from "../../state/app-store";
import type { Playlist } from "../../state/types";
import { showToast } from "../toasts/toast";

export const FIRST_CHECK_MS = 60_000;
export const CHECK_EVERY_MS = 5 * 60_000;
const TAG = "[EPG Auto-Refresh]";

export type CheckOutcome = "off" | "busy" | "not-xtream" | "never-downloaded" | "not-due" | "deferred" | "run";

export interface CheckInput {
  intervalHours: number | undefined;
  playlist: Playlist | null;
  running: boolean;
  watching: boolean;
  now: number;
}

export function checkAutoRefresh({ intervalHours, playlist, running, watching, now }: CheckInput): CheckOutcome {
  if (!intervalHours) return "off";
  if (running) return "busy";
  if (!playlist || playlist.type !== "xtream" || !playlist.server || !playlist.username || !playlist.password) {
    return "not-xtream";
  }
  if (!playlist.lastEpgRefresh && !playlist.epgLastUpdated) return "never-downloaded";
  const last = playlist.lastEpgRefresh ? Date.parse(playlist.lastEpgRefresh) : Number.NaN;
  if (Number.isFinite(last) && now - last < intervalHours * 3_600_000) return "not-due";
  if (watching) return "deferred";
  return "run";
}

/** A video plays in the page: any video element whose source is not empty (one without the attribute counts). */
export function pageIsPlaying(doc: Document = document): boolean {
  return [...doc.querySelectorAll("video")].some((v) => v.getAttribute("src") !== "");
}

export interface AutoRefreshDeps {
  store: StoreApi<AppState>;
  download?: typeof downloadFullEpg;
  videoPlaying?: () => boolean;
  now?: () => Date;
}

/** Starts the timers; they restart when the interval, the sources or the external player change. Returns stop. */
export function startGuideAutoRefresh(deps: AutoRefreshDeps): () => void {
  const { store, download = downloadFullEpg, videoPlaying = pageIsPlaying, now = () => new Date() } = deps;
  let running = false;
  let first: ReturnType<typeof setTimeout> | undefined;
  let every: ReturnType<typeof setInterval> | undefined;

  const check = async () => {
    const state = store.getState();
    const playlist = state.getActivePlaylist();
    const outcome = checkAutoRefresh({
      intervalHours: state.settings.epgRefreshIntervalHours,
      playlist,
      running: running || isGuideDownloadRunning(),
      watching: state.isNativePlaying || videoPlaying(),
      now: now().getTime(),
    });
    if (outcome === "busy") console.log(`${TAG} ⏭️ Skipped - refresh already in progress`);
    if (outcome === "never-downloaded")
      console.log(`${TAG} Skipped - EPG never manually downloaded for`, playlist?.name);
    if (outcome === "deferred") console.log(`${TAG} ⏸️ Deferred - user is watching content`);
    if (outcome !== "run" || !playlist) return;

    running = true;
    showToast({
      id: "epg-auto-refresh",
      title: "EPG Auto-Refresh",
      message: "Updating TV guide data in the background. You may experience brief slowdowns.",
      type: "info",
      duration: 8000,
    });
    try {
      const result = await download({
        playlistId: playlist.id,
        guideMappings: store.getState().guideMappings?.[playlist.id],
        server: playlist.server,
        username: playlist.username,
        password: playlist.password,
        onProgress: (p) => {
          if (p.percentage % 25 === 0) console.log(`${TAG} ${p.percentage}% - ${p.message}`);
        },
      });
      if (!result.success) throw new Error(result.errors.at(-1)?.error ?? "Download failed");
      store.getState().updatePlaylist(playlist.id, { lastEpgRefresh: now().toISOString() });
      showToast({
        id: "epg-auto-refresh-complete",
        title: "EPG Updated",
        message: "TV guide data has been refreshed successfully.",
        type: "success",
        duration: 4000,
      });
    } catch (error) {
      console.error(`${TAG} Failed:`, error);
      showToast({
        id: "epg-auto-refresh-error",
        title: "EPG Update Failed",
        message: "Could not refresh TV guide data. Will retry later.",
        type: "error",
        duration: 5000,
      });
    } finally {
      running = false;
    }
  };

  const stopTimers = () => {
    clearTimeout(first);
    clearInterval(every);
  };
  const startTimers = () => {
    stopTimers();
    if (!store.getState().settings.epgRefreshIntervalHours) return;
    first = setTimeout(() => void check(), FIRST_CHECK_MS);
    every = setInterval(() => void check(), CHECK_EVERY_MS);
  };
  const watched = (s: AppState) => [s.settings.epgRefreshIntervalHours, s.playlists, s.isNativePlaying] as const;
  let seen = watched(store.getState());
  const unsubscribe = store.subscribe((state) => {
    const next = watched(state);
    if (next.some((value, i) => value !== seen[i])) {
      seen = next;
      startTimers();
    }
  });
  startTimers();
  return () => {
    unsubscribe();
    stopTimers();
  };
}
