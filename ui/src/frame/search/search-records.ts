// Records of the global search, made from what a source's lists return, with
// what the content filters leave out removed.
import type { M3UEntry } from "../../data/m3u/m3u-types";
import { withPanelText } from "../../data/xtream/panel-text";
import { withChannelHttp } from "../../player/native-handover";
import type { ChannelRecord, MovieRecord, SeriesRecord } from "../../state/types";
import {
  isChannelHidden,
  isMovieCategoryHidden,
  isSeriesCategoryHidden,
  type VisibilityRules,
} from "../content-visibility";

type Raw = Record<string, unknown>;

export function xtreamChannelRecord(raw: Raw): ChannelRecord {
  const stream = withPanelText(raw);
  return {
    ...stream,
    id: stream.stream_id,
    name: String(stream.name ?? ""),
    logo: stream.stream_icon,
    group: stream.category_id,
    streamId: stream.stream_id,
    stream_id: stream.stream_id as string | number,
    epgId: stream.epg_channel_id,
    num: stream.num,
  };
}

export function m3uChannelRecord(entry: M3UEntry, index: number): ChannelRecord {
  return {
    id: entry.id,
    name: entry.name,
    logo: entry.logo ?? entry.tvgLogo,
    group: entry.group || "General",
    streamId: entry.id,
    stream_id: entry.id,
    epgId: entry.tvgId,
    num: index + 1,
    url: entry.url,
    ...withChannelHttp(entry.http),
  };
}

export function movieRecord(raw: Raw): MovieRecord {
  const v = withPanelText(raw);
  return {
    id: v.stream_id as string | number,
    stream_id: v.stream_id as string | number,
    name: String(v.name ?? ""),
    stream_icon: v.stream_icon,
    poster: v.stream_icon,
    rating: v.rating_5based ?? v.rating,
    rating_5based: v.rating_5based,
    added: v.added,
    category_id: v.category_id,
    container_extension: v.container_extension,
    ...(v.year !== undefined ? { year: v.year } : {}),
  };
}

export function seriesRecord(raw: Raw): SeriesRecord {
  const s = withPanelText(raw);
  return {
    id: s.series_id as string | number,
    series_id: s.series_id as string | number,
    name: String(s.name ?? ""),
    cover: s.cover,
    poster: s.cover,
    rating: s.rating_5based ?? s.rating,
    rating_5based: s.rating_5based,
    release_date: s.release_date ?? s.releaseDate,
    category_id: s.category_id,
    // Panels send no `added` for series; their `last_modified` says when one last changed.
    added: s.added ?? s.last_modified,
  };
}

export interface SearchContent {
  channels: ChannelRecord[];
  movies: MovieRecord[];
  series: SeriesRecord[];
}

export function visibleContent(content: SearchContent, rules: VisibilityRules): SearchContent {
  return {
    channels: content.channels.filter(
      (c) => !isChannelHidden(rules, c.id ?? c.stream_id, c.group ?? c.category_id, c.category_name),
    ),
    movies: content.movies.filter((m) => !isMovieCategoryHidden(rules, m.category_id)),
    series: content.series.filter((s) => !isSeriesCategoryHidden(rules, s.category_id)),
  };
}

/** The id a channel result plays by. */
export const channelPlayId = (c: ChannelRecord) => (c.id ?? c.streamId ?? c.stream_id) as string | number;
