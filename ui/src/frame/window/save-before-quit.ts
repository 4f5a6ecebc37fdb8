// The store writes each change a moment after it is made: before the window
// closes (close button) or the application ends ("Quit", the system ending
// it), the change under way is written, so a star given just before is kept.
import { useEffect } from "react";
import { isInShell } from "../../bridge";
import { appWindow } from "../../shell";
import { flushAppStore } from "../../state/app-store";

export function useStoreSavedBeforeQuit(): void {
  useEffect(() => {
    if (!isInShell()) return;
    const stopQuit = appWindow.onQuitRequested(flushAppStore);
    let stopClose: (() => void) | null = null;
    let alive = true;
    // A close handler also keeps the core asking the page before it ends.
    appWindow
      .onCloseRequested(() => flushAppStore())
      .then((stop) => (alive ? (stopClose = stop) : stop()))
      .catch((error) => console.error("[App] Failed to listen for the window's close:", error));
    return () => {
      alive = false;
      stopQuit();
      stopClose?.();
    };
  }, []);
}
