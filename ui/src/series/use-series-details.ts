// The details panel's content: the series and its seasons from the
// source's series information, with the season shown.
import { useCallback, useRef, useState } from "react";
import { sourceClient } from "../data/xtream/xtream-api";
import { appStore } from "../state/app-store";
import type { SeriesRecord } from "../state/types";
import { seasonKeys, seasonsOf, type Seasons } from "./episode-rules";

export interface SeriesDetails {
  series: SeriesRecord;
  loading: boolean;
  seasons: Seasons;
  season: string | null;
}

export function useSeriesDetails(canFetch: boolean) {
  const [state, setState] = useState<SeriesDetails | null>(null);
  const token = useRef(0);

  const open = useCallback(
    async (series: SeriesRecord) => {
      const mine = ++token.current;
      setState({ series, loading: canFetch, seasons: {}, season: null });
      if (!canFetch) return;
      let seasons: Seasons = {};
      try {
        seasons = seasonsOf(
          await sourceClient(appStore.getState().getActivePlaylist() ?? {}).getSeriesInfo(series.series_id),
        );
      } catch (error) {
        console.error("[Series] Failed to fetch series info:", error instanceof Error ? error.message : String(error));
      }
      if (mine === token.current) setState({ series, loading: false, seasons, season: seasonKeys(seasons)[0] ?? null });
    },
    [canFetch],
  );

  const chooseSeason = useCallback((season: string) => setState((s) => (s ? { ...s, season } : s)), []);

  const close = useCallback(() => {
    token.current++;
    setState(null);
  }, []);

  return { details: state, open, close, chooseSeason };
}
