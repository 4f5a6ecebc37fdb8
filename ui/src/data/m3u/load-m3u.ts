// Loads an M3U source's playlist through the core; an address that is an
// Xtream account's playlist is loaded through the account's API instead when
// it authenticates.
import { errorText } from "../time-limit";
import { xtreamClient } from "../xtream/xtream-api";
import { withPanelText } from "../xtream/panel-text";
import { maskPassword } from "../xtream/xtream-urls";
import type { M3UEntry, M3UParseResult, ProgressReport } from "./m3u-types";
import { loadM3USource, readM3USource } from "./core-m3u";
import { isXtreamUrl } from "./xtream-detection";

async function loadThroughXtream(address: string, onProgress?: ProgressReport): Promise<M3UParseResult> {
  const url = new URL(address);
  const username = url.searchParams.get("username");
  const password = url.searchParams.get("password");
  if (!username || !password) throw new Error("Could not parse credentials");
  const credentials = { server: url.origin, username, password };
  onProgress?.("Connecting...");
  onProgress?.("Authenticating...");
  const api = xtreamClient(credentials);
  const account = await api.authenticate();
  if (Number(account?.user_info?.auth) !== 1) throw new Error("Authentication failed");
  onProgress?.("Fetching Channel List...");
  const [categories, streams] = await Promise.all([api.getLiveCategories(), api.getLiveStreams()]);
  onProgress?.("Updating Channels...");
  const categoryNames = new Map(categories.map((c) => [String(c.category_id), String(c.category_name ?? "")]));
  const groups: string[] = [];
  const seen = new Set<string>();
  const channels: M3UEntry[] = streams.map(withPanelText).map((stream) => {
    const group = categoryNames.get(String(stream.category_id)) || "Uncategorized";
    if (!seen.has(group)) {
      seen.add(group);
      groups.push(group);
    }
    const icon = (stream.stream_icon as string | undefined) ?? "";
    return {
      id: String(stream.stream_id),
      name: String(stream.name ?? ""),
      logo: icon,
      group,
      url: api.buildLiveStreamUrl(stream.stream_id as string | number, (stream.container_extension as string) || "ts"),
      tvgId: stream.epg_channel_id as string | undefined,
      tvgName: String(stream.name ?? ""),
      tvgLogo: icon,
      stream_id: stream.stream_id,
      stream_icon: icon,
      num: stream.num,
      category_name: group,
    };
  });
  onProgress?.(`Loaded ${channels.length.toLocaleString("en-US")} Channels`);
  return { channels, groups, xtreamDetails: credentials };
}

/**
 * The playlist of source `playlistId` at `address`. Read by the core, which
 * also writes the source's channel cache row and local copy (`cached`);
 * through the Xtream shortcut, nothing is written.
 */
export async function loadM3UPlaylist(
  playlistId: string,
  address: string,
  onProgress?: ProgressReport,
  loadedAt = new Date(),
): Promise<M3UParseResult> {
  // Recognised by the same rules as the add flow's detection (get.php,
  // player_api.php, or an M3U "type" with user name and password).
  if (isXtreamUrl(address)) {
    try {
      return await loadThroughXtream(address, onProgress);
    } catch (error) {
      console.warn("[M3U] Xtream shortcut failed:", maskPassword(errorText(error)));
      onProgress?.("Smart optimization failed. Reverting to standard download...");
    }
  }
  onProgress?.("Loading playlist...");
  onProgress?.("Connecting to server...");
  onProgress?.("Downloading via backend...");
  const result = await loadM3USource(playlistId, address, loadedAt);
  onProgress?.("Download complete. Processing...");
  return result;
}

/** A source's entries from its local copy (read by the core), else from its address. */
export async function m3uSourceEntries(playlist: { id: string; url?: string }): Promise<M3UParseResult> {
  try {
    return await readM3USource(playlist.id);
  } catch (error) {
    if (!playlist.url) return { channels: [], groups: [] };
    console.warn("[M3U] No local copy, downloading:", maskPassword(errorText(error)));
    return loadM3UPlaylist(playlist.id, playlist.url);
  }
}
