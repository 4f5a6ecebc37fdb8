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
