// M3U sources as the core reads them, for interface tests: read_m3u_source
// and load_m3u_source answer a source's entries (what is absent as null) and
// its groups in the order they first appear.
import type { CommandHandler } from "./fake-bridge";

export interface CoreM3UEntry {
  id: string;
  name: string;
  logo: string | null;
  group: string | null;
  url: string;
  tvgId: string | null;
  tvgName: string | null;
  tvgLogo: string | null;
  catchupDays?: number;
  http?: { userAgent?: string; referer?: string; headers?: Record<string, string> };
}

export interface PlaylistLine {
  name: string;
  url: string;
  group?: string;
  tvgId?: string;
  tvgName?: string;
  logo?: string;
}

/** The entries the core reads from these #EXTINF lines: ids count from 1, the logo is also the tvgLogo. */
export function coreEntries(lines: PlaylistLine[]): CoreM3UEntry[] {
  return lines.map((line, index) => ({
    id: String(index + 1),
    name: line.name,
    logo: line.logo ?? null,
    group: line.group ?? null,
    url: line.url,
    tvgId: line.tvgId ?? null,
    tvgName: line.tvgName ?? null,
    tvgLogo: line.logo ?? null,
  }));
}

/** The core's answer for these entries. */
export function coreM3UAnswer(entries: readonly CoreM3UEntry[]) {
  const groups = [...new Set(entries.flatMap((entry) => (entry.group === null ? [] : [entry.group])))];
  return { channels: entries, groups };
}

/**
 * read_m3u_source and load_m3u_source answering with the entries of each
 * source id in `sources`; a source without entries has no local copy.
 * `onRead` runs as a source is read, before the answer.
 */
export function m3uSourceHandlers(
  sources: Record<string, readonly CoreM3UEntry[]>,
  onRead?: (playlistId: string) => void,
): Record<string, CommandHandler> {
  const answer = ({ playlistId }: Record<string, unknown>) => {
    const id = String(playlistId);
    onRead?.(id);
    const entries = sources[id];
    if (!entries)
      throw new Error("Failed to read the local playlist copy: Failed to open temp file: No such file or directory");
    return coreM3UAnswer(entries);
  };
  return { read_m3u_source: answer, load_m3u_source: answer };
}
