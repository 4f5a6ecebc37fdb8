// Loads the active source's content for the global search when the store
// holds none.
import type { StoreApi } from "zustand";
import type { M3UParseResult } from "../../data/m3u/m3u-types";
import type { AppState } from "../../state/app-store";
import type { Playlist } from "../../state/types";
import { withPanelText } from "../../data/xtream/panel-text";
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
  getLiveCategories(): Promise<Raw[]>;
  getLiveStreams(): Promise<Raw[]>;
  getVodStreams(): Promise<Raw[]>;
  getSeries(): Promise<Raw[]>;
  loadM3U(playlist: Playlist): Promise<M3UParseResult>;
}

const orEmpty = (work: () => Promise<Raw[]>) => work().catch(() => [] as Raw[]);
const none = async () => [] as Raw[];

export async function loadSearchContent(
  playlist: Playlist,
  deps: SearchLoadDeps,
  rules: VisibilityRules,
): Promise<SearchContent> {
  let content: SearchContent;
  if (playlist.type === "xtream") {
    deps.setCredentials({
      server: playlist.server ?? "",
      username: playlist.username ?? "",
      password: playlist.password ?? "",
    });
    const includeLive = playlist.includeLive !== false;
    const [categories, live, vod, series] = await Promise.all([
      orEmpty(includeLive ? deps.getLiveCategories : none),
      orEmpty(includeLive ? deps.getLiveStreams : none),
      orEmpty(playlist.includeVOD === false ? none : deps.getVodStreams),
      orEmpty(playlist.includeSeries === false ? none : deps.getSeries),
    ]);
    // Category names are shown beside channels and hide a category by name.
    const names = new Map(categories.map((c) => [String(c.category_id), withPanelText(c).category_name]));
    const channels = live.map((stream) => {
      const record = xtreamChannelRecord(stream);
      const name = names.get(String(stream.category_id));
      return name === undefined ? record : { ...record, category_name: name };
    });
    content = { channels, movies: vod.map(movieRecord), series: series.map(seriesRecord) };
  } else {
    const result = await deps.loadM3U(playlist);
    content = { channels: result.channels.map(m3uChannelRecord), movies: [], series: [] };
  }
  return visibleContent(content, rules);
}

/**
 * Loads the active source into the store's lists. A load that the user
 * overtook by switching sources writes nothing: the lists belong to the
 * source that is active now.
 */
export async function loadActiveSearchContent(store: StoreApi<AppState>, deps: SearchLoadDeps): Promise<void> {
  const state = store.getState();
  const playlist = state.getActivePlaylist();
  if (!playlist) return;
  try {
    const content = await loadSearchContent(playlist, deps, {
      filters: state.getPlaylistFilters(playlist.id),
      lockedCategories: state.lockedCategories,
      isParentalLocked: state.isParentalLocked,
    });
    const now = store.getState();
    if (now.getActivePlaylist()?.id !== playlist.id) return;
    now.setChannels(content.channels);
    now.setMovies(content.movies);
    now.setSeries(content.series);
  } catch (error) {
    console.error("GlobalSearch: Data load failed", error);
  }
}
