// Playing episodes from the view: mpv over the window when inside the shell,
// the window's player otherwise or when mpv cannot start, where the next
// episode follows when the setting asks for it. The playback ends on
// "Stop Playback", Escape, leaving the view, or mpv closing.
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { isInShell, listen } from "../bridge";
import { getMpvPositions } from "../data/mpv-positions";
import { xtreamApi } from "../data/xtream/xtream-api";
import { playInNativePlayer, relayAddressFor, stopNativePlayer } from "../player/core-commands";
import { appWindow } from "../shell";
import { appStore, useAppStore } from "../state/app-store";
import { nextEpisode, previousEpisode } from "./episode-rules";
import { createSeriesSession, type PlayingEpisode } from "./series-session";

export interface InternalEpisode extends PlayingEpisode {
  address: string;
  url: string;
  error: boolean;
}

export function useSeriesPlayback() {
  const isNativePlaying = useAppStore((s) => s.isNativePlaying);
  const [native, setNative] = useState<(PlayingEpisode & { url: string }) | null>(null);
  const [internal, setInternal] = useState<InternalEpisode | null>(null);
  const [attempt, setAttempt] = useState(0);

  const session = useMemo(
    () =>
      createSeriesSession({
        inShell: isInShell,
        streamUrl: (e) => xtreamApi.buildSeriesStreamUrl(e.id, String(e.container_extension || "mp4")),
        relayAddress: (url) => relayAddressFor(url),
        windowFrame: async () => {
          const [position, size] = await Promise.all([appWindow.outerPosition(), appWindow.outerSize()]);
          return { position, size };
        },
        launch: playInNativePlayer,
        stop: stopNativePlayer,
        positions: getMpvPositions,
        history: () => appStore.getState().recentlyWatched,
        playlistId: () => appStore.getState().activePlaylistId,
        record: (item) => appStore.getState().addToRecentlyWatched(item),
        playerSettings: () => {
          const { hardwareAcceleration, bufferSize } = appStore.getState().settings;
          return { hardwareAcceleration, bufferSize };
        },
        setNativePlaying: (on) => appStore.getState().setNativePlaying(on),
        now: () => Date.now(),
        sleep: (ms) => new Promise((resolve) => setTimeout(resolve, ms)),
      }),
    [],
  );
  const sessionRef = useRef(session);
  const internalRef = useRef(internal);
  internalRef.current = internal;

  const play = useCallback(
    async (episode: PlayingEpisode, resumeProgress?: number) => {
      const outcome = await session.play(episode, resumeProgress);
      if (!outcome) return;
      if (outcome.kind === "native") {
        setInternal(null);
        setNative({ ...episode, url: outcome.url });
      } else {
        setNative(null);
        setInternal({ ...episode, address: outcome.address, url: outcome.url, error: false });
        setAttempt((n) => n + 1);
      }
    },
    [session],
  );

  /** The episode after (or before) the one playing, through the same play steps. */
  const move = useCallback(
    (by: "next" | "previous") => {
      const current = session.playing ?? internalRef.current;
      if (!current) return;
      const ref = (by === "next" ? nextEpisode : previousEpisode)(current.seasons, current);
      if (ref) void play({ ...current, ...ref });
    },
    [session, play],
  );

  const stop = useCallback(async () => {
    setNative(null);
    await session.end("stop");
  }, [session]);

  const closeInternal = useCallback(() => setInternal(null), []);
  const internalFailed = useCallback(() => setInternal((p) => (p ? { ...p, error: true } : p)), []);
  const internalEnded = useCallback(() => {
    if (appStore.getState().settings.autoPlayNext) move("next");
  }, [move]);

  useEffect(
    () =>
      listen("native-player-exit", () => {
        if (!sessionRef.current.playing) return;
        setNative(null);
        void sessionRef.current.end("exit");
      }),
    [],
  );

  // Leaving the view stops the external player.
  useEffect(
    () => () => {
      if (sessionRef.current.playing) void sessionRef.current.end("stop");
    },
    [],
  );

  return {
    native: isNativePlaying ? native : null,
    internal,
    attempt,
    play,
    next: () => move("next"),
    previous: () => move("previous"),
    stop,
    closeInternal,
    internalFailed,
    internalEnded,
  };
}
