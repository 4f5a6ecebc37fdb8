// Downloads and reads M3U playlists; an address that is an Xtream account's
// playlist is loaded through the account's API instead when it authenticates.
import { fetchText, files } from "../../shell";
import { errorText } from "../time-limit";
import { xtreamClient } from "../xtream/xtream-api";
import { withPanelText } from "../xtream/panel-text";
import { maskPassword } from "../xtream/xtream-urls";
import type { M3UEntry, M3UParseResult, ProgressReport } from "./m3u-types";
import { parseM3U } from "./parse-m3u";
import { isXtreamUrl } from "./xtream-detection";

const MB = 1024 * 1024;
const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

export async function fetchM3UPlaylist(address: string, onProgress?: ProgressReport): Promise<string> {
  onProgress?.("Loading playlist...");
  if (!address.startsWith("http://") && !address.startsWith("https://")) {
    onProgress?.("Reading local file...");
    try {
      return await files.readText(address);
    } catch (error) {
      throw new Error(`Failed to read local file: ${errorText(error)}`);
    }
  }
  onProgress?.("Connecting to server...");
  onProgress?.("Downloading via backend...");
  try {
    const text = await fetchText(address);
    onProgress?.("Download complete. Processing...");
    return text;
  } catch (error) {
    console.warn("[M3U] Download through the core failed:", maskPassword(errorText(error)));
  }
  onProgress?.("Trying browser download...");
  return downloadInWebView(address, onProgress);
}

async function downloadInWebView(address: string, onProgress?: ProgressReport): Promise<string> {
  const response = await fetch(address);
  if (!response.ok) throw new Error(`Failed to fetch M3U: ${response.status} ${response.statusText}`);
  const chunks: Uint8Array[] = [];
  let received = 0;
  let lastReport = 0;
  const reader = response.body?.getReader();
  if (reader) {
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      chunks.push(value);
      received += value.length;
      const now = Date.now();
      if (now - lastReport >= 200) {
        lastReport = now;
        onProgress?.(`Downloading... ${(received / MB).toFixed(2)} MB`);
      }
    }
  } else {
    const whole = new Uint8Array(await response.arrayBuffer());
    chunks.push(whole);
    received = whole.length;
  }
  onProgress?.(`Download finished (${(received / MB).toFixed(2)} MB). Assembling...`);
  await sleep(100);
  const joined = new Uint8Array(received);
  let offset = 0;
  for (const chunk of chunks) {
    joined.set(chunk, offset);
    offset += chunk.length;
  }
  const text = new TextDecoder("utf-8").decode(joined);
  onProgress?.("Download complete. Processing...");
  return text;
}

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

export async function loadM3UPlaylist(address: string, onProgress?: ProgressReport): Promise<M3UParseResult> {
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
  const text = await fetchM3UPlaylist(address, onProgress);
  return parseM3U(text, onProgress);
}
