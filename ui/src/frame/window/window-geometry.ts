// Remembering the window's size and place between runs.

import type { Position, Size } from "../../shell";

export const SIZE_KEY = "windowSize";
export const POSITION_KEY = "windowPosition";
export const MIN_WIDTH = 800;
export const MIN_HEIGHT = 600;
export const SAVE_DELAY_MS = 500;

function readJson(storage: Storage, key: string): Record<string, unknown> | null {
  const raw = storage.getItem(key);
  if (raw === null) return null;
  const value: unknown = JSON.parse(raw);
  return value && typeof value === "object" ? (value as Record<string, unknown>) : null;
}

const isNumber = (v: unknown): v is number => typeof v === "number" && Number.isFinite(v);

/** The stored logical size, never smaller than the window's floor. */
export function storedSize(storage: Storage): Size | null {
  const value = readJson(storage, SIZE_KEY);
  if (!value || !isNumber(value.width) || !isNumber(value.height)) return null;
  return { width: Math.max(value.width, MIN_WIDTH), height: Math.max(value.height, MIN_HEIGHT) };
}

export function storedPosition(storage: Storage): Position | null {
  const value = readJson(storage, POSITION_KEY);
  if (!value || !isNumber(value.x) || !isNumber(value.y)) return null;
  return { x: value.x, y: value.y };
}

export function toLogical(physical: Size, scaleFactor: number): Size {
  const scale = scaleFactor > 0 ? scaleFactor : 1;
  return { width: Math.round(physical.width / scale), height: Math.round(physical.height / scale) };
}

export function saveGeometry(storage: Storage, logicalSize: Size, outerPosition: Position): void {
  storage.setItem(SIZE_KEY, JSON.stringify({ width: logicalSize.width, height: logicalSize.height }));
  storage.setItem(POSITION_KEY, JSON.stringify({ x: outerPosition.x, y: outerPosition.y }));
}

/** Runs `fn` once `delayMs` after the last call. */
export function debounce(fn: () => void, delayMs: number): { call(): void; cancel(): void } {
  let timer: ReturnType<typeof setTimeout> | undefined;
  return {
    call() {
      clearTimeout(timer);
      timer = setTimeout(fn, delayMs);
    },
    cancel() {
      clearTimeout(timer);
    },
  };
}
