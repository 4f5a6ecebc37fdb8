// The guide store as the Live TV view uses it. The guide area registers its
// implementation at start; until then rows simply show no programme.
import type { Programme } from "./programme-rules";

export interface CategoryGuide {
  channelKeys: string[];
  programmes: Record<string, Programme[]>;
  time: number;
  isStale: boolean;
}

export interface LiveGuideAccess {
  /** Programmes of the given channels, by channel key. */
  loadEpgForChannels(playlistId: string, channels: Record<string, unknown>[]): Promise<Record<string, Programme[]>>;
  loadChannelEpg(playlistId: string, channelKey: string): Promise<Programme[]>;
  setCategoryCache(category: string, guide: CategoryGuide): void;
  /** Cached guides by category, in insertion order. */
  categoryCache(): ReadonlyMap<string, CategoryGuide>;
}

const memory = new Map<string, CategoryGuide>();

const access: LiveGuideAccess = {
  loadEpgForChannels: async () => ({}),
  loadChannelEpg: async () => [],
  setCategoryCache: (category, guide) => {
    memory.set(category, guide);
  },
  categoryCache: () => memory,
};

export function liveGuide(): LiveGuideAccess {
  return access;
}

export function registerLiveGuide(changes: Partial<LiveGuideAccess>): void {
  Object.assign(access, changes);
}

/** The programme running now on a row's channel, from the first category that has it. */
export function rowProgramme(
  cache: ReadonlyMap<string, CategoryGuide>,
  channelKey: string,
  now: number,
): Programme | null {
  for (const guide of cache.values()) {
    const found = guide.programmes[channelKey]?.find((p) => p.start <= now && now < p.end);
    if (found) return found;
  }
  return null;
}
