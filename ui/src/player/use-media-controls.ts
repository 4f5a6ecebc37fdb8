// The in-window player's side of the desktop's media controls: while it has
// an item, it shows what plays and takes Play, Pause, Stop, Next and Previous.
import { useEffect, useRef, useState } from "react";
import { claimMediaControls, nowPlayingOf, releaseMediaControls, type MediaItem } from "./media-session";

export interface PlayerActions {
  play(): void;
  pause(): void;
  togglePlay(): void;
}

export function useMediaControls(item: MediaItem | undefined, playing: boolean, player: PlayerActions) {
  const [id] = useState(() => Symbol("player"));
  const latest = useRef({ item, player });
  latest.current = { item, player };
  const shown = item ? JSON.stringify(nowPlayingOf(item, playing)) : "";

  useEffect(() => {
    if (!shown) {
      releaseMediaControls(id);
      return;
    }
    const call = (pick: (item: MediaItem, player: PlayerActions) => void) => () => {
      const { item: current, player: actions } = latest.current;
      if (current) pick(current, actions);
    };
    claimMediaControls(id, JSON.parse(shown), {
      play: call((_, p) => p.play()),
      pause: call((_, p) => p.pause()),
      playpause: call((_, p) => p.togglePlay()),
      stop: call((i, p) => (i.onStop ? i.onStop() : p.pause())),
      next: call((i) => i.onNext?.()),
      previous: call((i) => i.onPrevious?.()),
    });
  }, [id, shown]);

  useEffect(() => () => releaseMediaControls(id), [id]);
}
