// What the frame does once per launch, after the app store has loaded.
import { useEffect } from "react";
import { isInShell } from "../../bridge";
import { appWindow } from "../../shell";
import { appStore, useAppStore, useSetting } from "../../state/app-store";
import { shouldCheckForUpdatesAtStart } from "../../state/defaults";
import { frameIntegrations } from "../integrations";
import { applyAnimationEffects, applyTheme } from "../theme";
import { showToast } from "../toasts/toast";
import { shellWindow } from "../window/shell-window";
import { useStoreSavedBeforeQuit } from "../window/save-before-quit";
import { keepPictureInPictureAlive, restoreWindow, watchWindow } from "../window/window-state";
import { deleteOldGuideDatabases } from "./old-caches";
import { usePasswordSafetyWarning } from "./password-warning";
import { reminderToast } from "./reminder-toast";
import { useReauthenticationTimer, useSourceAutoRefresh } from "./use-source-timers";

let launched = false;

export function runOncePerLaunch(): void {
  if (launched) return;
  launched = true;
  const store = appStore.getState();
  if (store.settings.useEpgV2 !== true) store.updateSettings({ useEpgV2: true });
  void deleteOldGuideDatabases();
  if (shouldCheckForUpdatesAtStart(store.settings)) {
    frameIntegrations()
      .checkForUpdates()
      .catch((error) => console.error("[App] Update check failed:", error));
  }
  store.cleanupRecentlyWatched();
}

/** Makes the first source active when none is; runs again whenever the number of sources changes. */
function useFirstSourceActive(): void {
  const count = useAppStore((s) => s.playlists.length);
  useEffect(() => {
    const state = appStore.getState();
    if (state.playlists.length === 0) return;
    if (state.activePlaylistId && state.playlists.some((p) => p.id === state.activePlaylistId)) return;
    if (state.playlists.some((p) => p.active)) return;
    state.setActivePlaylist(state.playlists[0].id);
  }, [count]);
}

function useReminderToasts(): void {
  useEffect(() => {
    const service = frameIntegrations().reminderService;
    void service.start((reminder) => showToast(reminderToast(reminder, Date.now())));
    return () => service.stop();
  }, []);
}

function useWindowGeometry(): void {
  useEffect(() => {
    const win = shellWindow();
    if (!win) return;
    const stops: (() => void)[] = [];
    let alive = true;
    void (async () => {
      await restoreWindow(win, window.localStorage);
      const stopWatch = await watchWindow(win, window.localStorage);
      const stopPip = await keepPictureInPictureAlive(win);
      if (alive) stops.push(stopWatch, stopPip);
      else [stopWatch, stopPip].forEach((stop) => stop());
    })();
    return () => {
      alive = false;
      stops.forEach((stop) => stop());
    };
  }, []);
}

function useGuideAutoRefresh(): void {
  useEffect(() => frameIntegrations().guide.startAutoRefresh(), []);
}

function useTheme(): void {
  const theme = useSetting("theme");
  const accent = useSetting("accentColor");
  useEffect(() => applyTheme(document.documentElement, theme, accent), [theme, accent]);
}

/** "Minimize to tray": the core hides the window on close while a tray host shows the icon. */
export function useMinimizeToTray(): void {
  const minimizeToTray = useSetting("minimizeToTray");
  useEffect(() => {
    if (!isInShell()) return;
    appWindow
      .setHideOnClose(minimizeToTray)
      .catch((error) => console.error("[App] Failed to set minimize to tray:", error));
  }, [minimizeToTray]);
}

/** "Animation effects" off: one attribute on the root, and the style sheet stops every transition and animation. */
export function useAnimationEffects(): void {
  const animations = useSetting("animationEffects");
  useEffect(() => applyAnimationEffects(document.documentElement, animations), [animations]);
}

function useNoContextMenu(): void {
  useEffect(() => {
    const block = (event: MouseEvent) => event.preventDefault();
    document.addEventListener("contextmenu", block);
    return () => document.removeEventListener("contextmenu", block);
  }, []);
}

export function useAppStartup(): void {
  useEffect(runOncePerLaunch, []);
  useFirstSourceActive();
  useReminderToasts();
  useWindowGeometry();
  useStoreSavedBeforeQuit();
  useSourceAutoRefresh();
  useReauthenticationTimer();
  useGuideAutoRefresh();
  useTheme();
  useAnimationEffects();
  useMinimizeToTray();
  useNoContextMenu();
  usePasswordSafetyWarning();
}
