// Restores the window's last size and place at start and saves them, 500 ms
// after the last resize or move.
import type { Unsubscribe, WindowControl } from "./window-control";
import { SAVE_DELAY_MS, debounce, saveGeometry, storedPosition, storedSize, toLogical } from "./window-geometry";

export async function restoreWindow(win: WindowControl, storage: Storage): Promise<void> {
  try {
    await win.unminimize();
    await win.show();
    await win.setFocus();
    const size = storedSize(storage);
    if (size) await win.setSize(size);
    const position = storedPosition(storage);
    if (position) await win.setPosition(position);
  } catch (error) {
    console.error("Failed to restore window size:", error);
  }
}

export async function saveWindowState(win: WindowControl, storage: Storage): Promise<void> {
  try {
    const [inner, outer, scale] = await Promise.all([win.innerSize(), win.outerPosition(), win.scaleFactor()]);
    saveGeometry(storage, toLogical(inner, scale), outer);
  } catch (error) {
    console.error("Failed to save window state:", error);
  }
}

/** Saves the geometry after resizes and moves settle; returns the stop function. */
export async function watchWindow(win: WindowControl, storage: Storage): Promise<Unsubscribe> {
  const save = debounce(() => void saveWindowState(win, storage), SAVE_DELAY_MS);
  const stops: Unsubscribe[] = [];
  try {
    stops.push(await win.onResized(save.call));
    stops.push(await win.onMoved(save.call));
  } catch (error) {
    console.error("Failed to save window state:", error);
  }
  return () => {
    save.cancel();
    stops.forEach((stop) => stop());
  };
}

/** While a picture-in-picture video plays, closing the window minimises it instead. */
export async function keepPictureInPictureAlive(
  win: WindowControl,
  pipActive: () => boolean = () => !!document.pictureInPictureElement,
): Promise<Unsubscribe> {
  try {
    return await win.onCloseRequested((event) => {
      if (!pipActive()) return;
      event.preventDefault();
      console.log("[App] PiP active, minimizing instead of closing to keep stream alive");
      void win.minimize();
    });
  } catch {
    return () => {};
  }
}
