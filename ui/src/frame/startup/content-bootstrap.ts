// Fills the store with the active source's content from the caches when it
// becomes active; the views fetch from the source what the caches lack.
import type { ChannelRecord, MovieRecord, Playlist, SeriesRecord } from "../../state/types";

export interface BootstrapDeps {
  hasContent(): boolean;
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
  setCredentials(credentials: { server: string; username: string; password: string }): void;
}

const filled = <T>(list: T[] | null | undefined): list is T[] => Array.isArray(list) && list.length > 0;

export async function bootstrapContent(playlist: Playlist, deps: BootstrapDeps): Promise<void> {
  try {
    if (deps.hasContent()) return;
    const id = playlist.id;
    const [channels, movies, series] = await Promise.all([
      deps.channelCache.loadChannels(id),
      deps.channelCache.loadMovies(id),
      deps.channelCache.loadSeries(id),
    ]);
    if (filled(channels) || filled(movies) || filled(series)) {
      if (filled(channels)) deps.setChannels(channels);
      if (filled(movies)) deps.setMovies(movies);
      if (filled(series)) deps.setSeries(series);
      return;
    }
    const [oldChannels, oldMovies, oldSeries] = await Promise.all([
      deps.loadLegacy<ChannelRecord>(id, "channels"),
      deps.loadLegacy<MovieRecord>(id, "movies"),
      deps.loadLegacy<SeriesRecord>(id, "series"),
    ]);
    if (filled(oldChannels) || filled(oldMovies) || filled(oldSeries)) {
      if (filled(oldChannels)) {
        await deps.channelCache.saveChannels(id, oldChannels);
        deps.setChannels(oldChannels);
      }
      if (filled(oldMovies)) {
        await deps.channelCache.saveMovies(id, oldMovies);
        deps.setMovies(oldMovies);
      }
      if (filled(oldSeries)) {
        await deps.channelCache.saveSeries(id, oldSeries);
        deps.setSeries(oldSeries);
      }
      return;
    }
    if (playlist.type === "xtream" && playlist.server && playlist.username && playlist.password) {
      deps.setCredentials({ server: playlist.server, username: playlist.username, password: playlist.password });
    }
  } catch (error) {
    console.error("Failed to load content:", error);
  }
}
