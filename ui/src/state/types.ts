// Shapes of the app store's records.

export type PlaylistType = "xtream" | "m3u";

export interface Playlist {
  id: string;
  name: string;
  type: PlaylistType;
  server?: string;
  username?: string;
  /** In memory only; persisted in the platform credential store. */
  password?: string;
  url?: string;
  epgUrl?: string;
  additionalEpgUrls?: string[];
  /** Hours added to every guide time of this source when read (−12..+14); absent is 0. */
  guideTimeShift?: number;
  /** Xtream: the panel's time zone (its server_info), in which catch-up addresses give times. */
  serverTimezone?: string;
  active?: boolean;
  color?: string;
  streamFormat?: "ts" | "m3u8" | string;
  includeLive?: boolean;
  includeVOD?: boolean;
  includeSeries?: boolean;
  channelCount?: number;
  movieCount?: number;
  seriesCount?: number;
  maxConnections?: string | number;
  activeConnections?: string | number;
  expiry?: string;
  lastUpdated?: string;
  lastRefreshed?: string;
  epgLastUpdated?: string;
  lastEpgRefresh?: string;
}

/** A new playlist as callers hand it to `addPlaylist` (the id is optional). */
export type NewPlaylist = Omit<Playlist, "id"> & { id?: string };

export interface ContentFilters {
  hiddenCategories: string[];
  hiddenVodCategories: string[];
  hiddenSeriesCategories: string[];
  hiddenChannels: string[];
}

export type ContentKind = "channel" | "movie" | "series" | "episode" | string;

export interface FavoriteItem {
  type: ContentKind;
  itemId: string | number;
  name?: string;
  logo?: string;
  streamId?: string | number;
  url?: string;
  group?: string;
  [field: string]: unknown;
}

export interface Favorite extends FavoriteItem {
  id: string;
  addedAt: string;
  playlistId?: string;
}

export interface HistoryItem {
  type: ContentKind;
  itemId: string | number;
  name?: string;
  logo?: string;
  url?: string;
  streamId?: string | number;
  group?: string;
  progress?: number;
  resumePosition?: number;
  /** Length in seconds, when the player reported one. */
  duration?: number;
  /** The source the item belongs to: item ids are only unique within a source. */
  playlistId?: string;
  [field: string]: unknown;
}

export interface HistoryEntry extends HistoryItem {
  id: string;
  watchedAt: string;
}

export type NotificationType = "success" | "info" | "error";

export interface NotificationRecord {
  id: string;
  title: string;
  message: string;
  type: NotificationType;
  timestamp: string;
  read: boolean;
}

/** Channel, movie and series records as the source flows build them. */
export interface ChannelRecord {
  name: string;
  stream_id: number | string;
  [field: string]: unknown;
}

export interface MovieRecord {
  id: number | string;
  name: string;
  stream_id: number | string;
  [field: string]: unknown;
}

export interface SeriesRecord {
  id: number | string;
  name: string;
  series_id: number | string;
  [field: string]: unknown;
}

export interface Category {
  category_id: string | number;
  category_name: string;
  [field: string]: unknown;
}

export interface MultiViewSlot {
  id: number;
  channel: ChannelRecord | null;
  isMuted: boolean;
}

export interface Settings {
  theme: string;
  accentColor: string;
  language: string;
  autoStart: boolean;
  minimizeToTray: boolean;
  checkUpdates: boolean;
  epgRefreshInterval: number;
  epgRefreshIntervalHours: number;
  epgDaysToLoad: number;
  epgAutoLoadCategories: string[];
  playlistRefreshInterval: number;
  defaultPlayer: "internal" | "mpv" | string;
  hardwareAcceleration: boolean;
  defaultQuality: string;
  bufferSize: number;
  autoPlayNext: boolean;
  showChannelNumbers: boolean;
  showChannelLogos: boolean;
  animationEffects: boolean;
  compactMode: boolean;
  aspectRatio: string;
  mpvExtraArgs: string;
  userAgent: string;
  volumeOnStart: number;
  useStreamCaching: boolean;
  useEpgV2: boolean;
  /** The user's OMDb key (movie details); absent or empty: the source's details only. */
  omdbApiKey?: string;
  /** The user's TMDB key (the dashboard's trending rows); absent or empty: no trending rows. */
  tmdbApiKey?: string;
}

export interface UpdateInfo {
  available: boolean;
  latestVersion: string;
  currentVersion: string;
  releaseNotes?: string;
  downloadUrl?: string;
  checkedAt?: string;
}

/** The fields written to local storage, in their stored order. */
export interface PersistedState {
  playlists: Playlist[];
  activePlaylistId: string | null;
  favorites: Favorite[];
  recentlyWatched: HistoryEntry[];
  notifications: NotificationRecord[];
  multiViewSlots: MultiViewSlot[];
  settings: Settings;
  contentFilters: Record<string, ContentFilters>;
  hiddenCategories: string[];
  hiddenVodCategories: string[];
  hiddenSeriesCategories: string[];
  hiddenChannels: string[];
  parentalPin: string | null;
  lockedCategories: string[];
  guideMappings: Record<string, Record<string, string>>;
}

export const PERSISTED_KEYS = [
  "playlists",
  "activePlaylistId",
  "favorites",
  "recentlyWatched",
  "notifications",
  "multiViewSlots",
  "settings",
  "contentFilters",
  "hiddenCategories",
  "hiddenVodCategories",
  "hiddenSeriesCategories",
  "hiddenChannels",
  "parentalPin",
  "lockedCategories",
  "guideMappings",
] as const satisfies readonly (keyof PersistedState)[];
