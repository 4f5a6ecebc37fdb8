import type { StateCreator } from "zustand";
import type { AccessSubject } from "./content-access";
import type {
  Category,
  ChannelRecord,
  ContentFilters,
  Favorite,
  FavoriteItem,
  HistoryEntry,
  HistoryItem,
  MovieRecord,
  MultiViewSlot,
  NewPlaylist,
  NotificationRecord,
  NotificationType,
  Playlist,
  SeriesRecord,
  Settings,
  UpdateInfo,
} from "./types";

/** What the store needs from outside: the credential store, the clock and ids. */
export interface StoreDeps {
  secrets: {
    set(playlistId: string, password: string): Promise<unknown>;
    remove(playlistId: string): Promise<unknown>;
  };
  now(): Date;
  newId(): string;
}

export interface PlaylistSlice {
  playlists: Playlist[];
  activePlaylistId: string | null;
  /**
   * Ids of playlists whose password the credential store refused (locked or
   * missing keyring). Not persisted itself: the persisted form keeps these
   * passwords, enciphered with the rest, until a move succeeds.
   */
  unsavedPasswords: string[];
  addPlaylist(playlist: NewPlaylist): void;
  updatePlaylist(id: string, changes: Partial<Playlist>): void;
  removePlaylist(id: string): void;
  setActivePlaylist(id: string): void;
  getActivePlaylist(): Playlist | null;
  logout(): void;
}

export interface ContentSlice {
  channels: ChannelRecord[];
  movies: MovieRecord[];
  series: SeriesRecord[];
  vodCategories: Category[];
  seriesCategories: Category[];
  setChannels(list: ChannelRecord[]): void;
  setMovies(list: MovieRecord[]): void;
  setSeries(list: SeriesRecord[]): void;
  setVodCategories(list: Category[]): void;
  setSeriesCategories(list: Category[]): void;
}

export interface LibrarySlice {
  favorites: Favorite[];
  recentlyWatched: HistoryEntry[];
  addFavorite(item: FavoriteItem): void;
  removeFavorite(id: string): void;
  reorderFavorites(list: Favorite[]): void;
  isFavorite(type: string, itemId: string | number): boolean;
  addToRecentlyWatched(item: HistoryItem): void;
  updateWatchProgress(id: string, progress: number): void;
  clearRecentlyWatched(): void;
  forceClearRecentlyWatched(): void;
  cleanupRecentlyWatched(): void;
  cleanupUnknownEntries(): void;
  removeFromHistory(id: string): void;
  removeMultipleFromHistory(ids: string[]): void;
}

export interface InterfaceSlice {
  notifications: NotificationRecord[];
  isNativePlaying: boolean;
  isSearchOpen: boolean;
  multiViewSlots: MultiViewSlot[];
  settings: Settings;
  updateInfo: UpdateInfo | null;
  addNotification(title: string, message: string, type: NotificationType): void;
  markNotificationAsRead(id: string): void;
  clearNotifications(): void;
  setNativePlaying(value: boolean): void;
  setSearchOpen(value: boolean): void;
  setMultiViewSlots(slots: MultiViewSlot[]): void;
  clearMultiViewSlots(): void;
  updateSettings(changes: Partial<Settings>): void;
  setUpdateInfo(info: UpdateInfo | null): void;
  clearUpdateInfo(): void;
}

export interface FilterSlice {
  contentFilters: Record<string, ContentFilters>;
  hiddenCategories: string[];
  hiddenVodCategories: string[];
  hiddenSeriesCategories: string[];
  hiddenChannels: string[];
  parentalPin: string | null;
  lockedCategories: string[];
  isParentalLocked: boolean;
  getPlaylistFilters(playlistId: string | null): ContentFilters;
  toggleCategoryVisibility(playlistId: string, category: string): void;
  toggleVodCategoryVisibility(playlistId: string, category: string): void;
  toggleSeriesCategoryVisibility(playlistId: string, category: string): void;
  hideAllCategories(playlistId: string, categories: string[]): void;
  hideAllVodCategories(playlistId: string, categories: string[]): void;
  hideAllSeriesCategories(playlistId: string, categories: string[]): void;
  showAllCategories(playlistId: string): void;
  showAllVodCategories(playlistId: string): void;
  showAllSeriesCategories(playlistId: string): void;
  hideChannel(playlistId: string, channelId: string): void;
  unhideChannel(playlistId: string, channelId: string): void;
  clearHiddenContent(playlistId: string): void;
  setParentalPin(pin: string | null): void;
  toggleParentalLock(locked: boolean): void;
  toggleCategoryLock(category: string): void;
  unlockParentalControl(pin: string): boolean;
  /** May this item be shown or played now (the parental lock)? Every list and every opening path asks. */
  mayOpen(item: AccessSubject): boolean;
}

export interface GuideMappingSlice {
  /** Source id → channel key → the guide key the user chose for it. */
  guideMappings: Record<string, Record<string, string>>;
  setGuideMapping(playlistId: string, channelKey: string, guideKey: string): void;
  removeGuideMapping(playlistId: string, channelKey: string): void;
}

export type AppState = PlaylistSlice & ContentSlice & LibrarySlice & InterfaceSlice & FilterSlice & GuideMappingSlice;

export type Slice<T> = (deps: StoreDeps) => StateCreator<AppState, [], [], T>;
