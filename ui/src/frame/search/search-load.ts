// Loads the active source's content for the global search: the kinds the
// store does not hold yet. Another view may have filled some (the home page
// loads movies and series, Live TV channels); the search fills the rest.
import type { StoreApi } from "zustand";
import type { M3UParseResult } from "../../data/m3u/m3u-types";
import type { AppState } from "../../state/app-store";
import type { Playlist } from "../../state/types";
import { withPanelText } from "../../data/xtream/panel-text";
import type { XtreamCredentials } from "../../data/xtream/xtream-urls";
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

/** The lists of one Xtream account. */
export interface XtreamLists {
  getLiveCategories(): Promise<Raw[]>;
  getLiveStreams(): Promise<Raw[]>;
  getVodStreams(): Promise<Raw[]>;
  getSeries(): Promise<Raw[]>;
}

export interface SearchLoadDeps {
  xtreamOf(account: XtreamCredentials): XtreamLists;
  loadM3U(playlist: Playlist): Promise<M3UParseResult>;
}

const orEmpty = (work: () => Promise<Raw[]>) => work().catch(() => [] as Raw[]);
const none = async () => [] as Raw[];

/** Which of the search's lists to load. */
export interface SearchKinds {
  channels: boolean;
  movies: boolean;
  series: boolean;
}

const ALL_KINDS: SearchKinds = { channels: true, movies: true, series: true };

/**
 * The kinds the store lacks for the active source, or null when it holds
 * what the source can give (an M3U source has channels only).
 */
export function missingSearchKinds(
  state: Pick<AppState, "channels" | "movies" | "series" | "getActivePlaylist">,
): SearchKinds | null {
  const playlist = state.getActivePlaylist();
  if (!playlist) return null;
  const xtream = playlist.type === "xtream";
  const kinds = {
    channels: state.channels.length === 0,
    movies: xtream && state.movies.length === 0,
    series: xtream && state.series.length === 0,
  };
  return kinds.channels || kinds.movies || kinds.series ? kinds : null;
}

export async function loadSearchContent(
  playlist: Playlist,
  deps: SearchLoadDeps,
  rules: VisibilityRules,
  kinds: SearchKinds = ALL_KINDS,
): Promise<SearchContent> {
  let content: SearchContent;
  if (!kinds.channels && playlist.type !== "xtream") {
    content = { channels: [], movies: [], series: [] };
  } else if (playlist.type === "xtream") {
    const api = deps.xtreamOf({
      server: playlist.server ?? "",
      username: playlist.username ?? "",
      password: playlist.password ?? "",
    });
    const includeLive = kinds.channels && playlist.includeLive !== false;
    const [categories, live, vod, series] = await Promise.all([
      orEmpty(includeLive ? () => api.getLiveCategories() : none),
      orEmpty(includeLive ? () => api.getLiveStreams() : none),
      orEmpty(kinds.movies && playlist.includeVOD !== false ? () => api.getVodStreams() : none),
      orEmpty(kinds.series && playlist.includeSeries !== false ? () => api.getSeries() : none),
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
 * Loads the kinds the store lacks into its lists. A load that the user
 * overtook by switching sources writes nothing: the lists belong to the
 * source that is active now; a list another view filled meanwhile is kept.
 */
export async function loadActiveSearchContent(
  store: StoreApi<AppState>,
  deps: SearchLoadDeps,
  kinds: SearchKinds = ALL_KINDS,
): Promise<void> {
  const state = store.getState();
  const playlist = state.getActivePlaylist();
  if (!playlist) return;
  try {
    const content = await loadSearchContent(
      playlist,
      deps,
      {
        filters: state.getPlaylistFilters(playlist.id),
        lockedCategories: state.lockedCategories,
        isParentalLocked: state.isParentalLocked,
      },
      kinds,
    );
    const now = store.getState();
    if (now.getActivePlaylist()?.id !== playlist.id) return;
    if (kinds.channels && now.channels.length === 0) now.setChannels(content.channels);
    if (kinds.movies && now.movies.length === 0) now.setMovies(content.movies);
    if (kinds.series && now.series.length === 0) now.setSeries(content.series);
  } catch (error) {
    console.error("GlobalSearch: Data load failed", error);
  }
}
