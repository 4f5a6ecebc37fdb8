// The periodic refresh of the active source: Xtream account figures, or the
// channels of an M3U address.
import type { XtreamAccount } from "../../data/xtream/xtream-api";
import { panelTimeZone } from "../../data/xtream/timeshift";
import type { M3UEntry, M3UParseResult } from "../../data/m3u/m3u-types";
import type { ChannelRecord, Playlist } from "../../state/types";

const HOUR_MS = 3_600_000;

/** A refresh runs for the active source once a whole interval has passed since its last one. */
export function isRefreshDue(playlist: Playlist, activeId: string | null, intervalHours: number, now: number): boolean {
  if (playlist.id !== activeId && !playlist.active) return false;
  if (!playlist.lastRefreshed) return true;
  const last = Date.parse(playlist.lastRefreshed);
  return !Number.isFinite(last) || now - last >= intervalHours * HOUR_MS;
}

/** exp_date (seconds since the epoch) as a year-month-day date in UTC. */
export function expiryDate(expDate: unknown): string | undefined {
  if (expDate === null || expDate === undefined || expDate === "") return undefined;
  const seconds = Number(expDate);
  if (!Number.isFinite(seconds) || seconds <= 0) return undefined;
  return new Date(seconds * 1000).toISOString().slice(0, 10);
}

export function accountFields(account: XtreamAccount, now: Date): Partial<Playlist> {
  const info = account.user_info ?? {};
  const fields: Partial<Playlist> = {
    maxConnections: info.max_connections,
    activeConnections: info.active_cons,
    lastUpdated: now.toISOString(),
    lastRefreshed: now.toISOString(),
  };
  const expiry = expiryDate(info.exp_date);
  if (expiry) fields.expiry = expiry;
  const zone = panelTimeZone(account);
  if (zone) fields.serverTimezone = zone;
  return fields;
}

/** M3U entries as cached channel records, keeping the guide ids as the playlist gives them. */
export function refreshedChannels(entries: readonly M3UEntry[], now: Date): ChannelRecord[] {
  const added = now.toISOString();
  return entries.map((entry, index) => {
    const position = index + 1;
    const parsedId = Number.parseInt(entry.id, 10);
    return {
      num: position,
      name: entry.name,
      stream_type: "live",
      stream_id: Number.isFinite(parsedId) ? parsedId : position,
      stream_icon: entry.logo ?? "",
      epg_channel_id: entry.tvgId,
      added,
      category_id: entry.group || "General",
      category_name: entry.group || "General",
      direct_source: entry.url,
    };
  });
}

export interface RefreshDeps {
  authenticate(credentials: { server: string; username: string; password: string }): Promise<XtreamAccount>;
  /** Through the core, which also refreshes the source's channel cache row and local copy. */
  loadM3UPlaylist(playlistId: string, url: string): Promise<M3UParseResult>;
  updatePlaylist(id: string, changes: Partial<Playlist>): void;
  setChannels(channels: ChannelRecord[]): void;
  /** The store's lists belong to the active source only. */
  isActive(playlistId: string): boolean;
  now(): Date;
}

export async function refreshSource(playlist: Playlist, deps: RefreshDeps): Promise<void> {
  try {
    if (playlist.type === "xtream") {
      if (!playlist.server || !playlist.username || !playlist.password) return;
      const account = await deps.authenticate({
        server: playlist.server,
        username: playlist.username,
        password: playlist.password,
      });
      deps.updatePlaylist(playlist.id, accountFields(account, deps.now()));
    } else if (playlist.url) {
      const result = await deps.loadM3UPlaylist(playlist.id, playlist.url);
      if (result.channels.length === 0) return;
      const now = deps.now();
      if (deps.isActive(playlist.id)) deps.setChannels(refreshedChannels(result.channels, now));
      deps.updatePlaylist(playlist.id, {
        channelCount: result.channels.length,
        lastUpdated: now.toISOString(),
        lastRefreshed: now.toISOString(),
      });
    }
  } catch (error) {
    console.error("[Auto-Refresh] ❌ Failed to refresh playlist", playlist.name, error);
  }
}
