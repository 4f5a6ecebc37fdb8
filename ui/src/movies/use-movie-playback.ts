// Playing movies from the view: mpv over the window when inside the shell,
// the window's player otherwise or when mpv cannot start. The session ends
// on "Stop Playback", Escape, leaving the view, or mpv closing.
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { isInShell, listen } from "../bridge";
import { getMpvPositions } from "../data/mpv-positions";
import { xtreamApi } from "../data/xtream/xtream-api";
import { relayAddressFor, playInNativePlayer, stopNativePlayer } from "../player/core-commands";
import { appWindow } from "../shell";
import { appStore, useAppStore } from "../state/app-store";
import { entriesOfSource } from "../state/history";
import type { MovieRecord } from "../state/types";
import { createMovieSession } from "./movie-session";

export interface InternalPlayback {
  movie: MovieRecord;
  address: string;
  url: string;
  error: boolean;
}

export function useMoviePlayback() {
  const isNativePlaying = useAppStore((s) => s.isNativePlaying);
  const [nativeMovie, setNativeMovie] = useState<{ movie: MovieRecord; url: string } | null>(null);
  const [internal, setInternal] = useState<InternalPlayback | null>(null);
  const [attempt, setAttempt] = useState(0);

  const session = useMemo(
    () =>
      createMovieSession({
        inShell: isInShell,
        streamUrl: (m) => xtreamApi.buildVodStreamUrl(m.stream_id, String(m.container_extension || "mp4")),
        relayAddress: (url) => relayAddressFor(url),
        windowFrame: async () => {
          const [position, size] = await Promise.all([appWindow.outerPosition(), appWindow.outerSize()]);
          return { position, size };
        },
        launch: playInNativePlayer,
        stop: stopNativePlayer,
        positions: getMpvPositions,
        // Where a movie resumes: this source's entry only; another source's item may share its id.
        history: () => {
          const { recentlyWatched, activePlaylistId } = appStore.getState();
          return entriesOfSource(recentlyWatched, activePlaylistId);
        },
        playlistId: () => appStore.getState().activePlaylistId,
        record: (item) => appStore.getState().addToRecentlyWatched(item),
        playerSettings: () => {
          const { hardwareAcceleration, bufferSize } = appStore.getState().settings;
          return { hardwareAcceleration, bufferSize };
        },
        setNativePlaying: (on) => appStore.getState().setNativePlaying(on),
        now: Date.now,
        sleep: (ms) => new Promise((resolve) => setTimeout(resolve, ms)),
      }),
    [],
  );
  const sessionRef = useRef(session);

  const play = useCallback(
    async (movie: MovieRecord, resumeProgress?: number) => {
      if (session.playing) await session.end("stop");
      setInternal(null);
      const outcome = await session.play(movie, resumeProgress);
      if (!outcome) return;
      if (outcome.kind === "native") setNativeMovie({ movie, url: outcome.url });
      else {
        setNativeMovie(null);
        setInternal({ movie, address: outcome.address, url: outcome.url, error: false });
        setAttempt((n) => n + 1);
      }
    },
    [session],
  );

  const stop = useCallback(async () => {
    setNativeMovie(null);
    await session.end("stop");
  }, [session]);

  const closeInternal = useCallback(() => setInternal(null), []);
  const internalFailed = useCallback(() => setInternal((p) => (p ? { ...p, error: true } : p)), []);

  useEffect(
    () =>
      listen("native-player-exit", () => {
        if (!sessionRef.current.playing) return;
        setNativeMovie(null);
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
    nativeMovie: isNativePlaying ? nativeMovie : null,
    internal,
    attempt,
    playingId: nativeMovie?.movie.stream_id ?? internal?.movie.stream_id ?? null,
    play,
    stop,
    closeInternal,
    internalFailed,
  };
}
