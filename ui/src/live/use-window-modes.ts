// The Live TV window modes: theater (the window goes fullscreen), the mini
// guide over the player, and keeping the window on top. Escape closes the
// mini guide first, then leaves theater mode, then calls `onEscape` (catch-up: back to live).
import { useCallback, useEffect, useState } from "react";
import { isInShell } from "../bridge";
import { appWindow } from "../shell";

async function setFullscreen(on: boolean): Promise<void> {
  if (!isInShell()) return;
  try {
    await appWindow.setFullscreen(on);
  } catch (failure) {
    console.error("[LiveTV] Fullscreen error:", failure);
  }
}

export function useWindowModes(onEscape?: () => void) {
  const [theater, setTheater] = useState(false);
  const [miniGuideOpen, setMiniGuideOpen] = useState(false);
  const [alwaysOnTop, setAlwaysOnTop] = useState(false);

  const toggleTheater = useCallback(() => {
    setTheater((on) => {
      void setFullscreen(!on);
      return !on;
    });
  }, []);

  const toggleAlwaysOnTop = useCallback(() => {
    setAlwaysOnTop((on) => {
      if (isInShell()) appWindow.setAlwaysOnTop(!on).catch((failure) => console.error("Always on top error:", failure));
      return !on;
    });
  }, []);

  const toggleMiniGuide = useCallback(() => {
    setMiniGuideOpen((open) => !open);
    setTheater(false);
  }, []);

  const showChannelList = useCallback(() => setTheater(false), []);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== "Escape") return;
      if (miniGuideOpen) setMiniGuideOpen(false);
      else if (theater) {
        setTheater(false);
        void setFullscreen(false);
      } else onEscape?.();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [miniGuideOpen, theater, onEscape]);

  return { theater, miniGuideOpen, alwaysOnTop, toggleTheater, toggleAlwaysOnTop, toggleMiniGuide, showChannelList };
}
