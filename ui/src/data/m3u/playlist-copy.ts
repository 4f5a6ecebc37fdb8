// The local copy of an M3U source: "playlists/playlist_<id>.m3u" in the
// application data folder, read by the live view before downloading again.
import { files } from "../../shell";
import type { M3UEntry } from "./m3u-types";

export const PLAYLIST_FOLDER = "playlists";

export function playlistCopyPath(playlistId: string): string {
  return `${PLAYLIST_FOLDER}/playlist_${playlistId}.m3u`;
}

/** Quotes cannot be escaped in M3U attributes; they are dropped from values. */
const attribute = (name: string, value: string | undefined) => (value ? `${name}="${value.replace(/"/g, "")}"` : null);

export function serializePlaylist(entries: readonly M3UEntry[]): string {
  const lines = ["#EXTM3U"];
  for (const entry of entries) {
    const attributes = [
      attribute("tvg-id", entry.tvgId),
      attribute("tvg-name", entry.tvgName),
      attribute("tvg-logo", entry.tvgLogo),
      attribute("group-title", entry.group),
      attribute("catchup-days", entry.catchupDays ? String(entry.catchupDays) : undefined),
    ].filter((a) => a !== null);
    lines.push(`#EXTINF:-1 ${attributes.join(" ")},${entry.name}`);
    // The channel's request headers survive the copy (values hold no line breaks).
    if (entry.http?.userAgent) lines.push(`#EXTVLCOPT:http-user-agent=${entry.http.userAgent}`);
    if (entry.http?.referer) lines.push(`#EXTVLCOPT:http-referrer=${entry.http.referer}`);
    // Other headers can only follow the address.
    const others = Object.entries(entry.http?.headers ?? {}).map(
      ([name, value]) => `${name}=${encodeURIComponent(value)}`,
    );
    lines.push(others.length ? `${entry.url}|${others.join("&")}` : entry.url);
  }
  return lines.join("\n") + "\n";
}

export async function writePlaylistCopy(playlistId: string, text: string): Promise<void> {
  if (!(await files.exists(PLAYLIST_FOLDER))) await files.createDir(PLAYLIST_FOLDER);
  await files.writeText(playlistCopyPath(playlistId), text);
}

export async function removePlaylistCopy(playlistId: string): Promise<void> {
  const path = playlistCopyPath(playlistId);
  if (await files.exists(path)) await files.remove(path);
}
