// What other views ask of the Series view: a search, or a series to open
// and perhaps an episode of it to play from where it stopped. A series not
// yet in the store is opened once the whole catalogue has loaded; the
// episode plays once the series' seasons are in.
import { useEffect, useState } from "react";
import { ALL_ID } from "../catalogue/catalogue-rules";
import { mayOpenNow } from "../frame/locked-content";
import { useNavigationIntent, type NavigationIntent } from "../frame/navigation/navigation-intent";
import { appStore } from "../state/app-store";
import { historyEntryOf } from "../state/history";
import type { HistoryEntry, Playlist, SeriesRecord } from "../state/types";
import { episodeByNumber } from "./episode-rules";
import { seriesIdOf } from "../catalogue/catalogue-kinds";
import { seriesNameOfEntry } from "./series-rules";
import type { PlayingEpisode } from "./series-session";
import type { SeriesDetails } from "./use-series-details";

/** The series with this id from the store, else rebuilt from its history entry of this source. */
export function findSeries(
  id: string,
  series: readonly SeriesRecord[],
  history: readonly HistoryEntry[],
  playlistId: string | null,
): SeriesRecord | null {
  const stored = series.find((s) => seriesIdOf(s) === id);
  if (stored) return stored;
  const entry = historyEntryOf(history, "series", id, playlistId);
  if (!entry) return null;
  const cover = entry.logo ?? "";
  return { id, series_id: entry.itemId, name: seriesNameOfEntry(String(entry.name ?? "")), cover, poster: cover };
}

interface AutoPlay {
  seriesId: string;
  season: string;
  episode: string;
  resume?: number;
}

export interface SeriesIntentHandlers {
  playlist: Playlist | null;
  series: SeriesRecord[];
  details: SeriesDetails | null;
  setSearch(text: string): void;
  select(category: string): void;
  open(series: SeriesRecord): void;
  play(episode: PlayingEpisode, resumeProgress?: number): void;
}

export function useSeriesIntents(h: SeriesIntentHandlers): void {
  const [pending, setPending] = useState<NavigationIntent | null>(null);
  const [autoPlay, setAutoPlay] = useState<AutoPlay | null>(null);
  useNavigationIntent(setPending);

  const { series, playlist, details, setSearch, select, open, play } = h;
  useEffect(() => {
    if (!pending) return;
    if (pending.searchQuery !== undefined) {
      setSearch(pending.searchQuery);
      select(ALL_ID);
    }
    if (pending.openSeriesId !== undefined) {
      const id = String(pending.openSeriesId);
      if (pending.autoPlaySeason !== undefined && pending.autoPlayEpisode !== undefined) {
        setAutoPlay({
          seriesId: id,
          season: String(pending.autoPlaySeason),
          episode: String(pending.autoPlayEpisode),
          resume: pending.resumeProgress,
        });
      }
      const { recentlyWatched, activePlaylistId } = appStore.getState();
      const found = findSeries(id, series, recentlyWatched, activePlaylistId);
      if (!found) {
        if (playlist?.type !== "xtream") setPending(null);
        else {
          // Not known yet: load the whole catalogue and try again when it is in.
          select(ALL_ID);
          // Keep only the opening waiting (the rest has been acted on).
          if (Object.keys(pending).some((key) => key !== "openSeriesId"))
            setPending({ openSeriesId: pending.openSeriesId });
        }
        return;
      }
      // Locked: neither its details nor an episode it was asked to play.
      if (
        mayOpenNow(
          { type: "series", category_id: found.category_id, series_id: found.series_id },
          String(found.name ?? ""),
        )
      )
        open(found);
      else setAutoPlay(null);
    }
    setPending(null);
  }, [pending, series, playlist, setSearch, select, open]);

  // The kept episode plays once the seasons of its series are in.
  useEffect(() => {
    if (!autoPlay || !details || details.loading || seriesIdOf(details.series) !== autoPlay.seriesId) return;
    setAutoPlay(null);
    const episode = episodeByNumber(details.seasons, autoPlay.season, autoPlay.episode);
    if (episode)
      play({ series: details.series, season: autoPlay.season, episode, seasons: details.seasons }, autoPlay.resume);
  }, [autoPlay, details, play]);
}
