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

/** Pixels an arrow key moves a column's edge (with Shift: a bigger step). */
export const KEY_STEP = 10;
export const BIG_KEY_STEP = 50;

/** The width a key gives a column (arrows, Home, End), or null for other keys. */
export function widthForKey(key: string, shift: boolean, width: number, min: number, max: number): number | null {
  const step = shift ? BIG_KEY_STEP : KEY_STEP;
  switch (key) {
    case "ArrowLeft":
      return clampWidth(width - step, min, max);
    case "ArrowRight":
      return clampWidth(width + step, min, max);
    case "Home":
      return min;
    case "End":
      return max;
    default:
      return null;
  }
}

/** A column's edge as its handle sees it. */
export interface ColumnResize {
  width: number;
  min: number;
  max: number;
  /** Starts dragging with the pointer. */
  startDrag(): void;
  /** Sets the width (from the keyboard), within the bounds. */
  setWidth(width: number): void;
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

  /** The column's edge for its handle; `widthFor` as for `startDrag`. */
  const edge = (widthFor: (pointerX: number) => number): ColumnResize => ({
    width,
    min,
    max,
    startDrag: () => startDrag(widthFor),
    setWidth: (next) => setWidth(clampWidth(next, min, max)),
  });
  return { width, startDrag, edge };
}
