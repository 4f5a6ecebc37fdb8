// The window's theater state: the window fullscreen with the view's chrome
// hidden. One owner for the whole page, so the views' theater flags and the
// window's fullscreen can never drift apart (a view that leaves theater mode
// by any path also leaves fullscreen).
import { useSyncExternalStore } from "react";
import { isInShell } from "../bridge";
import { appWindow } from "../shell";

let theater = false;
const listeners = new Set<() => void>();

function subscribe(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

export const isWindowTheater = (): boolean => theater;

/** Enters or leaves theater mode; the window follows (inside the shell). */
export function setWindowTheater(on: boolean, tag = "[Player]"): void {
  if (on === theater) return;
  theater = on;
  listeners.forEach((listener) => listener());
  if (!isInShell()) return;
  appWindow.setFullscreen(on).catch((error) => console.error(`${tag} Fullscreen error:`, String(error)));
}

export const toggleWindowTheater = (tag?: string): void => setWindowTheater(!theater, tag);

/** The theater state, redrawn when it changes. */
export function useWindowTheater(): boolean {
  return useSyncExternalStore(subscribe, isWindowTheater);
}
