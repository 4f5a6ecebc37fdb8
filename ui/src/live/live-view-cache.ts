// What the Live TV view loaded, kept while the interface runs so that coming
// back to the view is instant. It belongs to one source at a time.
import type { LiveCategory } from "./category-filter";
import type { LiveChannel } from "./live-channel";

export interface LiveViewCache {
  playlistId: string | null;
  allCategories: LiveCategory[];
  categories: LiveCategory[];
  channels: Map<string, LiveChannel[]>;
  scrollPos: Map<string, number>;
}

export const liveViewCache: LiveViewCache = {
  playlistId: null,
  allCategories: [],
  categories: [],
  channels: new Map(),
  scrollPos: new Map(),
};

export function resetLiveViewCache(playlistId: string | null, allCategories: LiveCategory[] = []): void {
  liveViewCache.playlistId = playlistId;
  liveViewCache.allCategories = allCategories;
  liveViewCache.categories = [];
  liveViewCache.channels = new Map();
  liveViewCache.scrollPos = new Map();
}
