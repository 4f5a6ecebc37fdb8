// Where the mini guide finds programmes, in turn: the EPG memory store (what
// Live TV or an earlier open already looked up), the source's stored guide,
// then guide files fetched afresh.
import { GuideKeys, matchGuideChannels, matchGuideKeys, type MatchableChannel } from "../data/guide/guide-matching";
import { timeOf } from "../data/guide/programmes";
import type { CategoryEntry, GuideProgramme } from "../state/epg-memory";
import { guideCategory } from "./mini-guide-rules";

export type ProgrammeMap = Record<string, GuideProgramme[]>;

/**
 * Fetches one guide address and answers its programmes by guide key for the
 * given number of days (the core's guide parse command, `readGuideAddress`);
 * a failed or empty address counts as no programmes.
 */
export type GuideFileFetcher = (address: string, days: number) => Promise<ProgrammeMap>;

export interface GuideAddresses {
  epgUrl?: string;
  additionalEpgUrls?: readonly string[];
  /** The provider's own guide file (Xtream "xmltv.php"), tried when the others gave nothing. */
  providerUrl?: string;
  days: number;
}

export interface MiniGuideSources {
  cached(category: string): CategoryEntry | null;
  remember(category: string, entry: CategoryEntry): void;
  /** The keys of the source's stored guide channels, in the order the guide is read. */
  readKeys(): Promise<readonly string[]>;
  /** The stored programmes of these keys, with the source's time shift applied. */
  readLists(keys: readonly string[]): Promise<ProgrammeMap>;
  fetchGuide?: GuideFileFetcher;
  addresses?: GuideAddresses;
  /** Channel key → guide key chosen by the user, for this source. */
  manual?: Readonly<Record<string, string>>;
  /** The source's guide time shift in hours, applied to fetched files (the stored guide has it already). */
  shiftHours?: number;
  status(text: string): void;
  now(): number;
}

export type MiniGuideLoad = { from: "memory" | "guide" | "files" | "none"; programmes: ProgrammeMap };

async function fetchOne(fetchGuide: GuideFileFetcher, address: string, days: number, failure: string) {
  try {
    return await fetchGuide(address, days);
  } catch (error) {
    console.error(failure, error);
    return {};
  }
}

/** The fetched guide files merged by key (later files win), or the provider's file when they gave nothing. */
export async function readGuideFiles(fetchGuide: GuideFileFetcher, addresses: GuideAddresses): Promise<ProgrammeMap> {
  let merged: ProgrammeMap = {};
  if (addresses.epgUrl) {
    merged = await fetchOne(fetchGuide, addresses.epgUrl, addresses.days, "[MiniGuide] Primary EPG failed:");
    if (Object.keys(merged).length === 0) console.log("[MiniGuide] Primary EPG empty/invalid");
  }
  for (const address of addresses.additionalEpgUrls ?? []) {
    if (!address) continue;
    const more = await fetchOne(fetchGuide, address, addresses.days, "[MiniGuide] Additional EPG failed:");
    merged = { ...merged, ...more };
  }
  if (Object.keys(merged).length === 0 && addresses.providerUrl) {
    merged = await fetchOne(fetchGuide, addresses.providerUrl, addresses.days, "[MiniGuide] Provider EPG failed:");
  }
  return merged;
}

function shiftMap(map: ProgrammeMap, hours: number): ProgrammeMap {
  if (!hours) return map;
  const by = hours * 3_600_000;
  const out: ProgrammeMap = {};
  for (const [key, list] of Object.entries(map)) {
    out[key] = list.map((p) => ({ ...p, start: timeOf(p.start) + by, end: timeOf(p.end) + by }));
  }
  return out;
}

export async function loadMiniGuide(
  channels: readonly MatchableChannel[],
  sources: MiniGuideSources,
): Promise<MiniGuideLoad> {
  const category = guideCategory(channels as readonly { category_name?: string; group?: string }[]);
  if (category !== null) {
    const entry = sources.cached(category);
    if (entry && Object.keys(entry.programs).length > 0) return { from: "memory", programmes: entry.programs };
  }

  const storedKeys = await sources.readKeys();
  if (storedKeys.length > 0) {
    // Matched by keys alone; then only the matched channels' programmes are read.
    const guide = GuideKeys.ofKeys<GuideProgramme>(storedKeys);
    const matched = await matchGuideKeys(channels, guide, "stored", { manual: sources.manual });
    const lists = await sources.readLists([...new Set(matched.values())]);
    const programmes: ProgrammeMap = {};
    for (const [channel, key] of matched) programmes[channel] = lists[key] ?? [];
    if (category !== null) {
      sources.remember(category, {
        category,
        channelIds: Object.keys(programmes),
        programs: programmes,
        cachedAt: sources.now(),
        isStale: false,
      });
    }
    return { from: "guide", programmes };
  }

  if (!sources.fetchGuide || !sources.addresses) return { from: "none", programmes: {} };
  sources.status("Loading EPG...");
  const fetched = await readGuideFiles(sources.fetchGuide, sources.addresses);
  if (Object.keys(fetched).length === 0) return { from: "none", programmes: {} };
  sources.status("Parsing...");
  const shifted = shiftMap(fetched, sources.shiftHours ?? 0);
  const programmes = await matchGuideChannels(channels, new GuideKeys(shifted), "fetched", { manual: sources.manual });
  return { from: "files", programmes };
}
