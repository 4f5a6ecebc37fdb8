// Playing an on-demand item from a view: mpv over the window when inside the
// shell, the window's player otherwise or when mpv cannot start. The item's
// session (a movie, an episode) says what plays and what is recorded; this
// hook holds which player shows it and ends it on "Stop Playback", Escape,
// leaving the view, or mpv closing.
import { useCallback, useEffect, useState } from "react";
import { isInShell, listen } from "../bridge";
import { getMpvPositions } from "../data/mpv-positions";
import { appWindow } from "../shell";
import { appStore, useAppStore } from "../state/app-store";
import { playInNativePlayer, relayAddressFor, stopNativePlayer } from "./core-commands";
import type { ExternalSessionDeps, PlayOutcome } from "./external-session";

export interface ItemSession<T> {
  readonly playing: T | null;
  play(item: T, resumeProgress?: number): Promise<PlayOutcome | null>;
  end(how: "stop" | "exit"): Promise<unknown>;
}

/** What every item session is given: the shell, the relay, mpv and the store. */
export type SharedSessionDeps = Omit<ExternalSessionDeps, "tag"> & { playlistId(): string | null };

export function sharedSessionDeps(): SharedSessionDeps {
  return {
    inShell: isInShell,
    relayAddress: (url) => relayAddressFor(url),
    windowFrame: async () => {
      const [position, size] = await Promise.all([appWindow.outerPosition(), appWindow.outerSize()]);
      return { position, size };
    },
    launch: playInNativePlayer,
    stop: stopNativePlayer,
    positions: getMpvPositions,
    playlistId: () => appStore.getState().activePlaylistId,
    record: (item) => appStore.getState().addToRecentlyWatched(item),
    playerSettings: () => {
      const { hardwareAcceleration, bufferSize } = appStore.getState().settings;
      return { hardwareAcceleration, bufferSize };
    },
    setNativePlaying: (on) => appStore.getState().setNativePlaying(on),
    now: () => Date.now(),
    sleep: (ms) => new Promise((resolve) => setTimeout(resolve, ms)),
  };
}

export interface ExternalPlayback<T> {
  item: T;
  /** The upstream address (shown masked, copied whole). */
  url: string;
}

export interface InternalPlayback<T> extends ExternalPlayback<T> {
  /** What the window's player reads: the relay's address. */
  address: string;
  error: boolean;
}

/** `createSession` is called once, with the shared dependencies. */
export function useExternalPlayback<T>(createSession: (deps: SharedSessionDeps) => ItemSession<T>) {
  const isNativePlaying = useAppStore((s) => s.isNativePlaying);
  const [native, setNative] = useState<ExternalPlayback<T> | null>(null);
  const [internal, setInternal] = useState<InternalPlayback<T> | null>(null);
  // A new attempt gives the window's player a fresh start.
  const [attempt, setAttempt] = useState(0);
  const [session] = useState(() => createSession(sharedSessionDeps()));

  const play = useCallback(
    async (item: T, resumeProgress?: number) => {
      const outcome = await session.play(item, resumeProgress);
      if (!outcome) return;
      if (outcome.kind === "native") {
        setInternal(null);
        setNative({ item, url: outcome.url });
      } else {
        setNative(null);
        setInternal({ item, address: outcome.address, url: outcome.url, error: false });
        setAttempt((n) => n + 1);
      }
    },
    [session],
  );

  const stop = useCallback(async () => {
    setNative(null);
    await session.end("stop");
  }, [session]);

  const closeInternal = useCallback(() => setInternal(null), []);
  const internalFailed = useCallback(() => setInternal((p) => (p ? { ...p, error: true } : p)), []);

  useEffect(
    () =>
      listen("native-player-exit", () => {
        if (!session.playing) return;
        setNative(null);
        void session.end("exit");
      }),
    [session],
  );

  // Leaving the view stops the external player.
  useEffect(
    () => () => {
      if (session.playing) void session.end("stop");
    },
    [session],
  );

  return {
    session,
    native: isNativePlaying ? native : null,
    internal,
    attempt,
    play,
    stop,
    closeInternal,
    internalFailed,
  };
}
