// The window's player in a catalogue view: the theater toggle (the window
// fullscreen, the header hidden) and Escape, which stops the external
// player, else leaves theater mode, else closes the window's player.
import { useCallback, useEffect, useState } from "react";
import { isInShell } from "../bridge";
import { appWindow } from "../shell";

async function setFullscreen(on: boolean, tag: string): Promise<void> {
  if (!isInShell()) return;
  await appWindow.setFullscreen(on).catch((error) => console.error(`${tag} Fullscreen error:`, String(error)));
}

export interface TheaterInput {
  /** The log tag, "[Movies]". */
  tag: string;
  externalPlaying: boolean;
  internalPlaying: boolean;
  stop(): void;
  closeInternal(): void;
}

export function useTheater({ tag, externalPlaying, internalPlaying, stop, closeInternal }: TheaterInput) {
  const [theater, setTheater] = useState(false);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== "Escape") return;
      if (externalPlaying) stop();
      else if (theater) {
        setTheater(false);
        void setFullscreen(false, tag);
      } else if (internalPlaying) closeInternal();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [tag, externalPlaying, internalPlaying, theater, stop, closeInternal]);

  const toggle = useCallback(() => {
    void setFullscreen(!theater, tag);
    setTheater(!theater);
  }, [tag, theater]);

  /** Closes the window's player, leaving theater mode. */
  const close = useCallback(() => {
    if (theater) void setFullscreen(false, tag);
    setTheater(false);
    closeInternal();
  }, [tag, theater, closeInternal]);

  return { theater, toggle, close };
}
