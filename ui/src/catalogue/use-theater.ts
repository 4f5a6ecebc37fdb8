// The window's player in a catalogue view: the theater toggle (the window
// fullscreen, the header hidden) and Escape, which stops the external
// player, else leaves theater mode, else closes the window's player.
import { useCallback, useEffect } from "react";
import { setWindowTheater, toggleWindowTheater, useWindowTheater } from "../player/window-theater";

export interface TheaterInput {
  /** The log tag, "[Movies]". */
  tag: string;
  externalPlaying: boolean;
  internalPlaying: boolean;
  stop(): void;
  closeInternal(): void;
}

export function useTheater({ tag, externalPlaying, internalPlaying, stop, closeInternal }: TheaterInput) {
  const theater = useWindowTheater();

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== "Escape") return;
      if (externalPlaying) stop();
      else if (theater) setWindowTheater(false, tag);
      else if (internalPlaying) closeInternal();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [tag, externalPlaying, internalPlaying, theater, stop, closeInternal]);

  const toggle = useCallback(() => toggleWindowTheater(tag), [tag]);

  /** Closes the window's player, leaving theater mode. */
  const close = useCallback(() => {
    setWindowTheater(false, tag);
    closeInternal();
  }, [tag, closeInternal]);

  return { theater, toggle, close };
}
