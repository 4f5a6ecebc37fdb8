// Runs one playback session per source address (and per "Try Again").
import { useCallback, useEffect, useRef, useState, type RefObject } from "react";
import { isInShell } from "../bridge";
import { relayAddressFor } from "./core-commands";
import type { PlaybackEngines } from "./engine-types";
import type { ChannelHttpOptions } from "./native-handover";
import { INITIAL_SESSION_STATE, PlaybackSession, type SessionState } from "./playback-session";

export interface SessionInputs {
  source: string;
  autoplay: boolean;
  volume: number;
  userAgent: string;
  /** "Default quality": where an HLS stream starts. */
  startQuality?: string;
  /** The channel's own request headers (M3U playlists). */
  channelHttp?: ChannelHttpOptions;
  engines: PlaybackEngines;
  onError?: (reason: string) => void;
}

export function usePlaybackSession(videoRef: RefObject<HTMLVideoElement | null>, inputs: SessionInputs) {
  const [state, setState] = useState<SessionState>(INITIAL_SESSION_STATE);
  const [attempt, setAttempt] = useState(0);
  const sessionRef = useRef<PlaybackSession | null>(null);
  // Only a new address or an explicit retry restarts playback; the other
  // inputs are read when the session needs them.
  const latest = useRef(inputs);
  latest.current = inputs;

  useEffect(() => {
    const video = videoRef.current;
    if (!video) return;
    const { autoplay, volume, userAgent, startQuality, channelHttp, engines } = latest.current;
    const session = new PlaybackSession(video, {
      source: inputs.source,
      autoplay,
      volume,
      userAgent,
      startQuality,
      channelHttp,
      engines,
      inShell: isInShell(),
      relayAddressFor,
      onChange: setState,
      onError: (reason) => latest.current.onError?.(reason),
    });
    sessionRef.current = session;
    void session.start();
    return () => {
      session.dispose();
      if (sessionRef.current === session) sessionRef.current = null;
      setState(INITIAL_SESSION_STATE);
    };
  }, [videoRef, inputs.source, attempt]);

  // Autoplay turned on for the same address starts what is loaded, without loading it again.
  useEffect(() => {
    if (inputs.autoplay) sessionRef.current?.autoplayRequested();
  }, [inputs.autoplay]);

  const retry = useCallback(() => setAttempt((n) => n + 1), []);
  return { state, session: sessionRef, retry };
}
