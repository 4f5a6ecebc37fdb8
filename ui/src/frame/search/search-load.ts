// Loads the active source's content for the global search when the store
// holds none.
import type { M3UParseResult } from "../../data/m3u/m3u-types";
import type { Playlist } from "../../state/types";
import {
  m3uChannelRecord,
  movieRecord,
  seriesRecord,
  visibleContent,
  xtreamChannelRecord,
  type SearchContent,
} from "./search-records";
import type { VisibilityRules } from "../content-visibility";

type Raw = Record<string, unknown>;

export interface SearchLoadDeps {
  setCredentials(c: { server: string; username: string; password: string }): void;
  getLiveStreams(): Promise<Raw[]>;
  getVodStreams(): Promise<Raw[]>;
  getSeries(): Promise<Raw[]>;
  loadM3U(playlist: Playlist): Promise<M3UParseResult>;
}

const orEmpty = (work: () => Promise<Raw[]>) => work().catch(() => [] as Raw[]);
const none = async () => [] as Raw[];

export async function loadSearchContent(playlist: Playlist, deps: SearchLoadDeps, rules: VisibilityRules): Promise<SearchContent> {
  let content: SearchContent;
  if (playlist.type === "xtream") {
    deps.setCredentials({ server: playlist.server ?? "", username: playlist.username ?? "", password: playlist.password ?? "" });
    const [live, vod, series] = await Promise.all([
      orEmpty(playlist.includeLive === false ? none : deps.getLiveStreams),
      orEmpty(playlist.includeVOD === false ? none : deps.getVodStreams),
      orEmpty(playlist.includeSeries === false ? none : deps.getSeries),
    ]);
    content = { channels: live.map(xtreamChannelRecord), movies: vod.map(movieRecord), series: series.map(seriesRecord) };
  } else {
    const result = await deps.loadM3U(playlist);
    content = { channels: result.channels.map(m3uChannelRecord), movies: [], series: [] };
  }
  return visibleContent(content, rules);
}
