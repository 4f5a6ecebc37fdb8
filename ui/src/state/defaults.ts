import type { ContentFilters, MultiViewSlot, NotificationRecord, Settings } from "./types";

export const DEFAULT_SETTINGS: Settings = {
  theme: "dark",
  accentColor: "#a855f7",
  language: "en",
  autoStart: false,
  minimizeToTray: true,
  checkUpdates: true,
  epgRefreshInterval: 12,
  epgRefreshIntervalHours: 24,
  epgDaysToLoad: 1,
  epgAutoLoadCategories: [],
  playlistRefreshInterval: 24,
  defaultPlayer: "internal",
  hardwareAcceleration: true,
  defaultQuality: "auto",
  bufferSize: 10,
  autoPlayNext: true,
  showChannelNumbers: true,
  showChannelLogos: true,
  animationEffects: true,
  compactMode: false,
  aspectRatio: "contain",
  mpvExtraArgs: "",
  userAgent: "Wink/1.31.1",
  volumeOnStart: 100,
  useStreamCaching: true,
  useEpgV2: true,
};

export const DEFAULT_PLAYLIST_COLOR = "#FF6B6B";
export const LIST_CAP = 50;

export function defaultMultiViewSlots(): MultiViewSlot[] {
  return [0, 1, 2, 3].map((id) => ({ id, channel: null, isMuted: id !== 0 }));
}

export function emptyFilters(): ContentFilters {
  return { hiddenCategories: [], hiddenVodCategories: [], hiddenSeriesCategories: [], hiddenChannels: [] };
}

export function welcomeNotification(now: Date): NotificationRecord {
  return {
    id: "welcome",
    title: "Welcome to KestroIPT",
    message: "Enjoy your streaming experience!",
    type: "success",
    timestamp: now.toISOString(),
    read: false,
  };
}

/**
 * A setting as readers should see it: a stored settings object from an older
 * version may lack keys, which then fall back to their defaults (a missing
 * `epgDaysToLoad` counts as 3).
 */
export function settingOf<K extends keyof Settings>(settings: Partial<Settings> | undefined, key: K): Settings[K] {
  const value = settings?.[key];
  if (value !== undefined && value !== null) return value as Settings[K];
  if (key === "epgDaysToLoad") return 3 as Settings[K];
  return DEFAULT_SETTINGS[key];
}

/** The whole settings record as readers should see it, every key filled. */
export function readSettings(settings: Partial<Settings> | undefined): Settings {
  const complete = {} as Record<keyof Settings, unknown>;
  for (const key of Object.keys(DEFAULT_SETTINGS) as (keyof Settings)[]) complete[key] = settingOf(settings, key);
  return { ...settings, ...complete } as Settings;
}

/** "Check for updates": the silent update check at start runs unless the user turned it off (absent counts as on). */
export function shouldCheckForUpdatesAtStart(settings: Partial<Settings> | undefined): boolean {
  return settingOf(settings, "checkUpdates") !== false;
}
