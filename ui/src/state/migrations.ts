// Brings a stored state of an older version to the current layout.
import { defaultMultiViewSlots } from "./defaults";

export const STORE_VERSION = 10;

type Stored = Record<string, unknown> & { settings?: Record<string, unknown> };

const LEGACY_FILTER_KEYS = [
  "hiddenCategories",
  "hiddenVodCategories",
  "hiddenSeriesCategories",
  "hiddenChannels",
] as const;

function listOrEmpty(value: unknown): string[] {
  return Array.isArray(value) ? (value as string[]) : [];
}

export function migrateState(input: unknown, version: number, log: (...args: unknown[]) => void = console.log): Stored {
  const state: Stored = input && typeof input === "object" && !Array.isArray(input) ? { ...(input as Stored) } : {};
  const settings = state.settings && typeof state.settings === "object" ? { ...state.settings } : undefined;
  if (settings) state.settings = settings;

  if (version === 0 && settings?.accentColor === "#ec4899") settings.accentColor = "#a855f7";
  if (version < 2 && settings && settings.aspectRatio === undefined) settings.aspectRatio = "contain";
  if (version < 4) {
    for (const key of ["channels", "movies", "series", "vodCategories", "seriesCategories"]) {
      if (state[key] === undefined) state[key] = [];
    }
  }
  if (version < 5) {
    if (state.favorites === undefined) state.favorites = [];
    if (state.multiViewSlots === undefined) state.multiViewSlots = defaultMultiViewSlots();
  }
  if (version < 8 && settings && settings.useEpgV2 === undefined) settings.useEpgV2 = true;
  if (version < 9) {
    log("[Migration v9] Converting global content filters to per-playlist structure");
    const filters =
      state.contentFilters && typeof state.contentFilters === "object"
        ? { ...(state.contentFilters as Record<string, unknown>) }
        : {};
    state.contentFilters = filters;
    const playlists = Array.isArray(state.playlists) ? (state.playlists as { id?: string; name?: string }[]) : [];
    const legacy = LEGACY_FILTER_KEYS.map((key) => listOrEmpty(state[key]));
    if (playlists.length > 0 && legacy.some((list) => list.length > 0)) {
      log("[Migration v9] Found legacy global filters, migrating to per-playlist");
      for (const playlist of playlists) {
        if (typeof playlist?.id !== "string" || filters[playlist.id]) continue;
        filters[playlist.id] = {
          hiddenCategories: [...legacy[0]],
          hiddenVodCategories: [...legacy[1]],
          hiddenSeriesCategories: [...legacy[2]],
          hiddenChannels: [...legacy[3]],
        };
        log("[Migration v9] Applied legacy filters to playlist:", playlist.name);
      }
      log("[Migration v9] Legacy filters migrated successfully");
    }
  }
  if (version < 10 && !(state.guideMappings && typeof state.guideMappings === "object")) state.guideMappings = {};
  return state;
}
