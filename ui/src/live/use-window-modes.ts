// The Live TV window modes: theater (the window's one theater state), the
// mini guide over the player, and keeping the window on top. Escape closes the
// mini guide first, then leaves theater mode, then calls `onEscape` (catch-up: back to live).
import { useCallback, useEffect, useState } from "react";
import { isInShell } from "../bridge";
import { setWindowTheater, toggleWindowTheater, useWindowTheater } from "../player/window-theater";
import { appWindow } from "../shell";

const TAG = "[LiveTV]";
const leaveTheater = () => setWindowTheater(false, TAG);

export function useWindowModes(onEscape?: () => void) {
  const theater = useWindowTheater();
  const [miniGuideOpen, setMiniGuideOpen] = useState(false);
  const [alwaysOnTop, setAlwaysOnTop] = useState(false);

  const toggleTheater = useCallback(() => toggleWindowTheater(TAG), []);

  const toggleAlwaysOnTop = useCallback(() => {
    setAlwaysOnTop((on) => {
      if (isInShell()) appWindow.setAlwaysOnTop(!on).catch((failure) => console.error("Always on top error:", failure));
      return !on;
    });
  }, []);

  const toggleMiniGuide = useCallback(() => {
    setMiniGuideOpen((open) => !open);
    leaveTheater();
  }, []);

  const showChannelList = useCallback(() => leaveTheater(), []);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== "Escape") return;
      if (miniGuideOpen) setMiniGuideOpen(false);
      else if (theater) leaveTheater();
      else onEscape?.();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [miniGuideOpen, theater, onEscape]);

  return { theater, miniGuideOpen, alwaysOnTop, toggleTheater, toggleAlwaysOnTop, toggleMiniGuide, showChannelList };
}
