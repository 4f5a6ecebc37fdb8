// Channel, movie and series records as the app store and the channel cache keep them.
import type { ChannelRecord, MovieRecord, SeriesRecord } from "../../state/types";
import type { M3UEntry } from "../m3u/m3u-types";
import { withPanelText } from "../xtream/panel-text";

type Item = Record<string, unknown>;

export const UNKNOWN_CATEGORY_POSITION = 999999;

/** Live streams ordered by their category's place in the category list (stable; unknown last). */
export function orderByCategory(streams: Item[], categories: Item[]): Item[] {
  const position = new Map<string, number>();
  categories.forEach((c, i) => {
    const id = String(c.category_id);
    if (!position.has(id)) position.set(id, i);
  });
  const rank = (s: Item) => position.get(String(s.category_id)) ?? UNKNOWN_CATEGORY_POSITION;
  return streams
    .map((stream, index) => ({ stream, index, rank: rank(stream) }))
    .sort((a, b) => a.rank - b.rank || a.index - b.index)
    .map((x) => x.stream);
}

export function xtreamChannelRecords(streams: Item[], categories: Item[]): ChannelRecord[] {
  const names = new Map(categories.map((c) => [String(c.category_id), withPanelText(c).category_name]));
  return orderByCategory(streams, categories).map((stream) => {
    const name = names.get(String(stream.category_id));
    const category = typeof name === "string" && name ? name : "Uncategorized";
    return {
      ...withPanelText(stream),
      id: stream.stream_id,
      category_name: category,
      group: category,
    } as unknown as ChannelRecord;
  });
}

/**
 * M3U entries as cached channel records. With `idsFromEntries` the stream id
 * is the entry's own id read as a whole number (used when a source came
 * through an Xtream account), else its position.
 */
export function m3uChannelRecords(entries: M3UEntry[], loadedAt: Date, idsFromEntries = false): ChannelRecord[] {
  const added = loadedAt.toISOString();
  return entries.map((entry, index) => {
    const position = index + 1;
    const parsedId = Number.parseInt(entry.id, 10);
    const tvgId = entry.tvgId ?? "";
    const group = entry.group || "General";
    return {
      num: position,
      name: entry.name,
      stream_type: "live",
      stream_id: idsFromEntries && Number.isFinite(parsedId) ? parsedId : position,
      stream_icon: entry.logo || entry.tvgLogo || "",
      epg_channel_id: tvgId && !tvgId.startsWith("dummy-") ? tvgId : entry.name,
      added,
      category_id: group,
      category_name: group,
      direct_source: entry.url,
    };
  });
}

export function movieRecords(streams: Item[]): MovieRecord[] {
  return streams.map(withPanelText).map((s) => ({
    id: s.stream_id as number | string,
    name: String(s.name ?? ""),
    stream_id: s.stream_id as number | string,
    stream_icon: s.stream_icon,
    poster: s.stream_icon,
    category_id: s.category_id,
    container_extension: s.container_extension,
    rating: s.rating_5based,
    rating_5based: s.rating_5based,
    added: s.added,
  }));
}

export function seriesRecords(list: Item[]): SeriesRecord[] {
  return list.map(withPanelText).map((s) => ({
    id: s.series_id as number | string,
    name: String(s.name ?? ""),
    series_id: s.series_id as number | string,
    cover: s.cover,
    poster: s.cover,
    category_id: s.category_id,
    rating: s.rating_5based,
    rating_5based: s.rating_5based,
    release_date: s.release_date,
    plot: s.plot,
    genre: s.genre,
    youtube_trailer: s.youtube_trailer,
    last_modified: s.last_modified,
    // Panels send no `added` for series; their `last_modified` says when one last changed.
    added: s.added ?? s.last_modified,
  }));
}

/** The account's `exp_date` (seconds, as text) as a UTC date "YYYY-MM-DD". */
export function expiryDate(expDate: unknown): string | undefined {
  if (expDate === null || expDate === undefined || expDate === "") return undefined;
  const seconds = Number(expDate);
  if (!Number.isFinite(seconds) || seconds <= 0) return undefined;
  const date = new Date(seconds * 1000);
  return Number.isNaN(date.getTime()) ? undefined : date.toISOString().slice(0, 10);
}
