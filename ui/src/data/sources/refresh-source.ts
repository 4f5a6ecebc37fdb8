// Refreshing a source by hand: new counts and account details for Xtream
// accounts, a new download and local copy for M3U playlists.
import type { StoreApi } from "zustand";
import type { AppState } from "../../state/store-types";
import type { Playlist } from "../../state/types";
import { loadM3UPlaylist } from "../m3u/load-m3u";
import { serializePlaylist, writePlaylistCopy } from "../m3u/playlist-copy";
import { errorText } from "../time-limit";
import { panelTimeZone } from "../xtream/timeshift";
import { xtreamClient } from "../xtream/xtream-api";
import { StepTracker, type FlowReport, type FlowResult } from "./flow-steps";
import { expiryDate } from "./records";

const FAILED = "Failed to update playlist. Check your connection.";

export async function refreshSource(
  playlist: Playlist,
  report: FlowReport,
  { store, now = () => new Date() }: { store: StoreApi<AppState>; now?: () => Date },
): Promise<FlowResult<Playlist | null>> {
  if (playlist.type === "xtream") return refreshXtream(playlist, report, store, now);
  return refreshM3u(playlist, report, store, now);
}

async function refreshXtream(
  playlist: Playlist,
  report: FlowReport,
  store: StoreApi<AppState>,
  now: () => Date,
): Promise<FlowResult<Playlist | null>> {
  const { server, username, password } = playlist;
  if (!server || !username || !password) return { ok: true, value: null };
  const live = playlist.includeLive !== false;
  const vod = playlist.includeVOD !== false;
  const shows = playlist.includeSeries !== false;
  const steps = new StepTracker(
    [
      ["auth", "Checking server status"],
      ["account", "Fetching account details"],
      ...(live ? [["channels", "Fetching live stream channels"] as [string, string]] : []),
      ...(vod ? [["movies", "Fetching movies"] as [string, string]] : []),
      ...(shows ? [["series", "Fetching series"] as [string, string]] : []),
      ["saving", "Updating information"],
    ],
    report,
  );
  try {
    steps.start("auth");
    const api = xtreamClient({ server, username, password });
    const account = await api.authenticate();
    const info = account?.user_info;
    if (Number(info?.auth) !== 1) {
      steps.fail("auth");
      return { ok: false, error: "Authentication failed during update." };
    }
    steps.complete("auth");
    steps.start("account");
    steps.complete("account");

    // Counting only; a failed list keeps its previous count.
    const count = async (id: string, wanted: boolean, load: () => Promise<unknown[]>, previous?: number) => {
      if (!wanted) return previous;
      steps.start(id);
      try {
        const list = await load();
        steps.complete(id, list.length);
        return list.length;
      } catch (error) {
        console.warn(`[Settings] Could not count ${id} during update:`, errorText(error));
        steps.fail(id);
        return previous;
      }
    };
    const [channelCount, movieCount, seriesCount] = await Promise.all([
      count("channels", live, () => api.getLiveStreams(), playlist.channelCount),
      count("movies", vod, () => api.getVodStreams(), playlist.movieCount),
      count("series", shows, () => api.getSeries(), playlist.seriesCount),
    ]);

    steps.start("saving");
    const time = now().toISOString();
    store.getState().updatePlaylist(playlist.id, {
      maxConnections: info?.max_connections,
      activeConnections: info?.active_cons,
      channelCount,
      movieCount,
      seriesCount,
      expiry: expiryDate(info?.exp_date),
      serverTimezone: panelTimeZone(account) ?? playlist.serverTimezone,
      lastUpdated: time,
      lastRefreshed: time,
    });
    steps.complete("saving");
    return { ok: true, value: store.getState().playlists.find((p) => p.id === playlist.id) ?? null };
  } catch (error) {
    console.error("[Settings] Refreshing the source failed:", errorText(error));
    steps.failActive();
    return { ok: false, error: FAILED };
  }
}

async function refreshM3u(
  playlist: Playlist,
  report: FlowReport,
  store: StoreApi<AppState>,
  now: () => Date,
): Promise<FlowResult<Playlist | null>> {
  if (!playlist.url) return { ok: false, error: "No URL found for M3U playlist." };
  const steps = new StepTracker(
    [
      ["download", "Downloading playlist"],
      ["parse", "Parsing channels"],
      ["save", "Saving to cache"],
    ],
    report,
  );
  try {
    steps.start("download");
    const parsed = await loadM3UPlaylist(playlist.id, playlist.url, (text) => steps.progress(text), now());
    steps.complete("download");
    steps.start("parse");
    steps.complete("parse", parsed.channels.length);
    steps.start("save");
    // The core keeps the copy (and the channel cache row) of what it read.
    if (!parsed.cached) await writePlaylistCopy(playlist.id, serializePlaylist(parsed.channels));
    const time = now().toISOString();
    store.getState().updatePlaylist(playlist.id, {
      channelCount: parsed.channels.length,
      lastUpdated: time,
      lastRefreshed: time,
    });
    steps.complete("save");
    return { ok: true, value: store.getState().playlists.find((p) => p.id === playlist.id) ?? null };
  } catch (error) {
    console.error("[Settings] Refreshing the playlist failed:", errorText(error));
    steps.failActive();
    return { ok: false, error: FAILED };
  }
}
