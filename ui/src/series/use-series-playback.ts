// Playing episodes from the view: the shared on-demand playback with the
// episode's session, the episode before and after, and in the window's
// player the next episode when the setting asks for it.
import { useCallback, useRef } from "react";
import { sourceClient } from "../data/xtream/xtream-api";
import { useExternalPlayback, type InternalPlayback } from "../player/use-external-playback";
import { appStore } from "../state/app-store";
import { nextEpisode, previousEpisode } from "./episode-rules";
import { createSeriesSession, type PlayingEpisode } from "./series-session";

export type InternalEpisode = InternalPlayback<PlayingEpisode>;

export function useSeriesPlayback() {
  const playback = useExternalPlayback((shared) =>
    createSeriesSession({
      ...shared,
      streamUrl: (e) =>
        sourceClient(appStore.getState().getActivePlaylist() ?? {}).buildSeriesStreamUrl(
          e.id,
          String(e.container_extension || "mp4"),
        ),
      history: () => appStore.getState().recentlyWatched,
    }),
  );
  const { session, play } = playback;
  const internalRef = useRef(playback.internal);
  internalRef.current = playback.internal;

  /** The episode after (or before) the one playing, through the same play steps. */
  const move = useCallback(
    (by: "next" | "previous") => {
      const current = session.playing ?? internalRef.current?.item;
      if (!current) return;
      const ref = (by === "next" ? nextEpisode : previousEpisode)(current.seasons, current);
      if (ref) void play({ ...current, ...ref });
    },
    [session, play],
  );

  const internalEnded = useCallback(() => {
    if (appStore.getState().settings.autoPlayNext) move("next");
  }, [move]);

  return {
    ...playback,
    next: () => move("next"),
    previous: () => move("previous"),
    internalEnded,
  };
}
