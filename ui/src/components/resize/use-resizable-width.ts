// A column width the user drags, remembered in local storage under its key
// (or for the view's lifetime only, without a key).
import { useCallback, useEffect, useRef, useState } from "react";

export function clampWidth(value: number, min: number, max: number): number {
  return Math.min(max, Math.max(min, Math.round(value)));
}

export function readStoredWidth(key: string | null, fallback: number, min: number, max: number): number {
  if (key === null) return fallback;
  try {
    const stored = Number(window.localStorage.getItem(key));
    return stored ? clampWidth(stored, min, max) : fallback;
  } catch {
    return fallback;
  }
}

/** `widthFor` turns the pointer's x position into the column's width. */
export function useResizableWidth(key: string | null, fallback: number, min: number, max: number) {
  const [width, setWidth] = useState(() => readStoredWidth(key, fallback, min, max));
  const stop = useRef<(() => void) | null>(null);

  const startDrag = useCallback(
    (widthFor: (pointerX: number) => number) => {
      stop.current?.();
      const move = (event: PointerEvent) => setWidth(clampWidth(widthFor(event.clientX), min, max));
      const up = () => stop.current?.();
      window.addEventListener("pointermove", move);
      window.addEventListener("pointerup", up);
      document.body.style.cursor = "col-resize";
      stop.current = () => {
        window.removeEventListener("pointermove", move);
        window.removeEventListener("pointerup", up);
        document.body.style.cursor = "";
        stop.current = null;
      };
    },
    [min, max],
  );

  useEffect(() => {
    if (key === null) return;
    try {
      window.localStorage.setItem(key, String(width));
    } catch {
      // Storage full or unavailable: the width lasts for this run only.
    }
  }, [key, width]);

  useEffect(() => () => stop.current?.(), []);
  return { width, startDrag };
}
