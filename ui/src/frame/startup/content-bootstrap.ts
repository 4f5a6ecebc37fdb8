// Fills the store with the active source's content from the caches when it
// becomes active; the views fetch from the source what the caches lack.
import type { ChannelRecord, MovieRecord, Playlist, SeriesRecord } from "../../state/types";

export interface BootstrapDeps {
  hasContent(): boolean;
  /** Whether the source is still the active one: a load that finishes after a switch writes nothing. */
  isActive(): boolean;
  channelCache: {
    loadChannels(id: string): Promise<ChannelRecord[] | null>;
    loadMovies(id: string): Promise<MovieRecord[] | null>;
    loadSeries(id: string): Promise<SeriesRecord[] | null>;
    saveChannels(id: string, list: ChannelRecord[]): Promise<void>;
    saveMovies(id: string, list: MovieRecord[]): Promise<void>;
    saveSeries(id: string, list: SeriesRecord[]): Promise<void>;
  };
  loadLegacy<T>(id: string, kind: "channels" | "movies" | "series"): Promise<T[] | null>;
  setChannels(list: ChannelRecord[]): void;
  setMovies(list: MovieRecord[]): void;
  setSeries(list: SeriesRecord[]): void;
}

const filled = <T>(list: T[] | null | undefined): list is T[] => Array.isArray(list) && list.length > 0;

/** False when the source stopped being the active one before the load could write. */
export async function bootstrapContent(playlist: Playlist, deps: BootstrapDeps): Promise<boolean> {
  try {
    if (deps.hasContent()) return true;
    const id = playlist.id;
    const [channels, movies, series] = await Promise.all([
      deps.channelCache.loadChannels(id),
      deps.channelCache.loadMovies(id),
      deps.channelCache.loadSeries(id),
    ]);
    if (!deps.isActive()) return false;
    if (filled(channels) || filled(movies) || filled(series)) {
      if (filled(channels)) deps.setChannels(channels);
      if (filled(movies)) deps.setMovies(movies);
      if (filled(series)) deps.setSeries(series);
      return true;
    }
    const [oldChannels, oldMovies, oldSeries] = await Promise.all([
      deps.loadLegacy<ChannelRecord>(id, "channels"),
      deps.loadLegacy<MovieRecord>(id, "movies"),
      deps.loadLegacy<SeriesRecord>(id, "series"),
    ]);
    if (filled(oldChannels) || filled(oldMovies) || filled(oldSeries)) {
      // The channel cache is kept per source, so the copy is made whatever is active now.
      if (filled(oldChannels)) await deps.channelCache.saveChannels(id, oldChannels);
      if (filled(oldMovies)) await deps.channelCache.saveMovies(id, oldMovies);
      if (filled(oldSeries)) await deps.channelCache.saveSeries(id, oldSeries);
      if (!deps.isActive()) return false;
      if (filled(oldChannels)) deps.setChannels(oldChannels);
      if (filled(oldMovies)) deps.setMovies(oldMovies);
      if (filled(oldSeries)) deps.setSeries(oldSeries);
      return true;
    }
    // Nothing cached: the views fetch what they show, each call with the source's own account.
    if (!deps.isActive()) return false;
  } catch (error) {
    console.error("Failed to load content:", error);
  }
  return true;
}
