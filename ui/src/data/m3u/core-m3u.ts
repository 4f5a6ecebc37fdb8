// M3U playlists are read by the core: it downloads (or takes the local copy
// of a picked file), parses, and writes the source's channel cache row and
// local copy itself, so the page never holds the playlist's text.
import { CHANNEL_CACHE_PASSPHRASE } from "../../config/build-settings";
import { m3uSources } from "../../shell";
import { CHANNEL_DB } from "../cache/channel-cache";
import type { M3UEntry, M3UParseResult } from "./m3u-types";

type CoreEntry = { [field: string]: unknown };

/** The core writes absent attributes as null; entries here leave them out. */
function entriesOf(answer: { channels: CoreEntry[]; groups: string[] }): M3UParseResult {
  const channels = answer.channels.map((raw) => {
    const entry: CoreEntry = {};
    for (const key in raw) if (raw[key] !== null) entry[key] = raw[key];
    if (entry.logo !== undefined) entry.stream_icon = entry.logo;
    return entry as M3UEntry;
  });
  return { channels, groups: answer.groups };
}

/**
 * Loads the source's playlist from `url` (none: from the local copy of a
 * picked file) into its channel cache row and local copy. `cached` tells
 * whether they were written (not for a playlist without channels).
 */
export async function loadM3USource(playlistId: string, url: string | null, loadedAt: Date): Promise<M3UParseResult> {
  const answer = await m3uSources.load<{ channels: CoreEntry[]; groups: string[] }>({
    playlistId,
    ...(url ? { url } : {}),
    database: CHANNEL_DB,
    passphrase: CHANNEL_CACHE_PASSPHRASE,
    loadedAt: loadedAt.toISOString(),
  });
  const result = entriesOf(answer);
  return { ...result, cached: result.channels.length > 0 };
}

/** The entries and groups of the source's local copy. */
export async function readM3USource(playlistId: string): Promise<M3UParseResult> {
  return entriesOf(await m3uSources.read<{ channels: CoreEntry[]; groups: string[] }>(playlistId));
}
