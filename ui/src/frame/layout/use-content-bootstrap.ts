import { useEffect, useRef } from "react";
import { channelCache } from "../../data/cache/channel-cache";
import { contentCache } from "../../data/cache/content-cache";
import { appStore, useAppStore } from "../../state/app-store";
import { bootstrapContent } from "../startup/content-bootstrap";

/** Loads the active source's cached content into the store once per source. */
export function useContentBootstrap(): void {
  const activeId = useAppStore((s) => s.activePlaylistId);
  const handled = useRef(new Set<string>());

  useEffect(() => {
    if (!activeId || handled.current.has(activeId)) return;
    const playlist = appStore.getState().getActivePlaylist();
    if (!playlist) return;
    handled.current.add(activeId);
    const done = bootstrapContent(playlist, {
      isActive: () => appStore.getState().activePlaylistId === playlist.id,
      hasContent: () => {
        const s = appStore.getState();
        return s.channels.length > 0 || s.movies.length > 0 || s.series.length > 0;
      },
      channelCache: {
        loadChannels: (id) => channelCache.loadChannels(id),
        loadMovies: (id) => channelCache.loadMovies(id),
        loadSeries: (id) => channelCache.loadSeries(id),
        saveChannels: (id, list) => channelCache.saveChannels(id, list),
        saveMovies: (id, list) => channelCache.saveMovies(id, list),
        saveSeries: (id, list) => channelCache.saveSeries(id, list),
      },
      loadLegacy: (id, kind) => contentCache.loadContent(id, kind),
      setChannels: (list) => appStore.getState().setChannels(list),
      setMovies: (list) => appStore.getState().setMovies(list),
      setSeries: (list) => appStore.getState().setSeries(list),
    });
    // A load overtaken by a switch of source is done again when the source comes back.
    void done.then((handledNow) => handledNow || handled.current.delete(playlist.id));
  }, [activeId]);
}
