// Controls show on pointer movement and hide 3 seconds later, or when the
// pointer leaves, while the video plays. While keyboard focus is inside them
// they stay: a control that fades under the focus cannot be seen or used.
import { useCallback, useEffect, useRef, useState } from "react";

const HIDE_AFTER_MS = 3000;

export function useAutoHide(playing: boolean) {
  const [visible, setVisible] = useState(true);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const playingRef = useRef(playing);
  playingRef.current = playing;
  const focusInside = useRef(false);

  const clear = () => {
    if (timer.current) clearTimeout(timer.current);
    timer.current = null;
  };
  const hide = () => {
    if (playingRef.current && !focusInside.current) setVisible(false);
  };

  const poke = useCallback(() => {
    setVisible(true);
    clear();
    timer.current = setTimeout(hide, HIDE_AFTER_MS);
  }, []);

  const leave = useCallback(() => {
    clear();
    hide();
  }, []);

  /** Focus entered the controls: show them and keep them. */
  const focusIn = useCallback(() => {
    focusInside.current = true;
    clear();
    setVisible(true);
  }, []);

  /** Focus left the controls (not just moved between them): hide as after a pointer move. */
  const focusOut = useCallback(
    (event: { currentTarget: Element; relatedTarget: EventTarget | null }) => {
      if (event.relatedTarget instanceof Node && event.currentTarget.contains(event.relatedTarget)) return;
      focusInside.current = false;
      poke();
    },
    [poke],
  );

  useEffect(() => {
    if (!playing) {
      clear();
      setVisible(true);
    }
  }, [playing]);

  useEffect(() => clear, []);
  return { visible, poke, leave, focusIn, focusOut };
}
