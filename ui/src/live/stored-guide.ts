// The Live TV view's guide access backed by the guide store and the EPG
// memory store, with the source's guide time shift applied as rows are read.
import { loadEpgForChannels, guideStore, type GuideMap } from "../data/guide/guide-store";
import { normalizeChannelId, timeOf, timeShiftHours, type ProgrammeRecord } from "../data/guide/programmes";
import { appStore } from "../state/app-store";
import { epgMemory, type CategoryEntry } from "../state/epg-memory";
import { registerLiveGuide, type CategoryGuide } from "./guide-access";
import type { Programme } from "./programme-rules";

const shiftOf = (playlistId: string) =>
  timeShiftHours(appStore.getState().playlists.find((p) => p.id === playlistId)?.guideTimeShift);

type LiveProgramme = Programme & { id?: string; channelId?: string };

const toProgramme = (p: ProgrammeRecord): LiveProgramme => ({
  id: p.id,
  channelId: p.channelId,
  title: p.title,
  description: p.description,
  start: timeOf(p.start),
  end: timeOf(p.end),
});

function toProgrammes(map: GuideMap): Record<string, Programme[]> {
  return Object.fromEntries(Object.entries(map).map(([key, list]) => [key, list.map(toProgramme)]));
}

// Rows read the category cache on every render: convert each entry once.
const converted = new WeakMap<CategoryEntry, CategoryGuide>();
function asCategoryGuide(entry: CategoryEntry): CategoryGuide {
  let guide = converted.get(entry);
  if (!guide) {
    const programmes = Object.fromEntries(
      Object.entries(entry.programs).map(([key, list]) => [
        key,
        list.map((p) => ({ ...p, start: timeOf(p.start), end: timeOf(p.end) })),
      ]),
    );
    guide = { channelKeys: entry.channelIds, programmes, time: entry.cachedAt, isStale: entry.isStale };
    converted.set(entry, guide);
  }
  return guide;
}

/**
 * The channels' programmes by channel key; a channel the user gave a guide
 * channel reads that one instead (its own while the chosen one is not stored).
 */
async function loadMapped(playlistId: string, channels: Record<string, unknown>[]): Promise<GuideMap> {
  const manual = appStore.getState().guideMappings?.[playlistId] ?? {};
  const chosen = new Map<string, string>();
  for (const channel of channels) {
    const key = normalizeChannelId(channel);
    if (manual[key]) chosen.set(key, manual[key]);
  }
  const shift = shiftOf(playlistId);
  const found = await loadEpgForChannels(playlistId, channels, shift);
  if (chosen.size > 0) {
    const mapped = await guideStore.loadChannelsEpg(playlistId, [...new Set(chosen.values())], shift);
    for (const [key, guideKey] of chosen) if (mapped[guideKey]) found[key] = mapped[guideKey];
  }
  return found;
}

export function registerStoredGuide(): void {
  registerLiveGuide({
    loadEpgForChannels: async (playlistId, channels) => toProgrammes(await loadMapped(playlistId, channels)),
    loadChannelEpg: async (playlistId, key) =>
      ((await guideStore.loadChannelEpg(playlistId, key, shiftOf(playlistId))) ?? []).map(toProgramme),
    setCategoryCache: (category, guide) => {
      const entry: CategoryEntry = {
        category,
        channelIds: guide.channelKeys.filter((key) => (guide.programmes[key]?.length ?? 0) > 0),
        programs: guide.programmes,
        cachedAt: guide.time,
        isStale: false,
      };
      converted.set(entry, guide);
      epgMemory.getState().setCategoryCache(category, entry);
    },
    categoryCache: () => {
      const map = new Map<string, CategoryGuide>();
      for (const [category, entry] of epgMemory.getState().categoryCache) map.set(category, asCategoryGuide(entry));
      return map;
    },
  });
}
