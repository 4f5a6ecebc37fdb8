// Controls show on pointer movement and hide 3 seconds later, or when the
// pointer leaves, while the video plays.
import { useCallback, useEffect, useRef, useState } from "react";

const HIDE_AFTER_MS = 3000;

export function useAutoHide(playing: boolean) {
  const [visible, setVisible] = useState(true);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const playingRef = useRef(playing);
  playingRef.current = playing;

  const clear = () => {
    if (timer.current) clearTimeout(timer.current);
    timer.current = null;
  };

  const poke = useCallback(() => {
    setVisible(true);
    clear();
    timer.current = setTimeout(() => {
      if (playingRef.current) setVisible(false);
    }, HIDE_AFTER_MS);
  }, []);

  const leave = useCallback(() => {
    clear();
    if (playingRef.current) setVisible(false);
  }, []);

  useEffect(() => {
    if (!playing) {
      clear();
      setVisible(true);
    }
  }, [playing]);

  useEffect(() => clear, []);
  return { visible, poke, leave };
}
