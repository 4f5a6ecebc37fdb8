// A category's programmes for the guide view: from the EPG memory store when
// it holds the category, else from the match memo, else matched to the guide
// store's keys (in slices, within a time limit) and only the matched
// channels' programmes read, a batch at a time.
import { GuideKeys, matchGuideKeys } from "../data/guide/guide-matching";
import { withTimeLimit } from "../data/time-limit";
import type { GuideProgramme } from "../state/epg-memory";
import { channelKey, type GuideChannel } from "./guide-rules";

export type Programmes = Record<string, GuideProgramme[]>;
type GuideMap = Readonly<Record<string, GuideProgramme[]>>;

/** A stored guide channel: its key and how many programmes it holds. */
export interface StoredKey {
  key: string;
  count: number;
}

/**
 * Matches kept for the whole run, for one source and one guide download:
 * opening a category again costs no guide read. The guide's keys are kept
 * with them, so a second category is matched without listing them again.
 */
export class MatchMemo {
  private owner = "";
  private readonly matched = new Map<string, GuideProgramme[]>();
  private guide: { keys: GuideKeys<GuideProgramme>; counts: Map<string, number> } | null = null;

  /** Empties the memo when it belongs to another source or guide download. */
  claim(sourceId: string, version: string): void {
    const owner = `${sourceId}\n${version}`;
    if (owner === this.owner) return;
    this.owner = owner;
    this.matched.clear();
    this.guide = null;
  }

  /** What the memo holds for these keys, or null when it holds none of them. */
  lookup(keys: readonly string[]): Programmes | null {
    const found: Programmes = {};
    let held = false;
    for (const key of keys) {
      const list = this.matched.get(key);
      if (list === undefined) continue;
      held = true;
      if (list.length > 0) found[key] = list;
    }
    return held ? found : null;
  }

  remember(key: string, list: GuideProgramme[]): void {
    this.matched.set(key, list);
  }

  async keysOf(read: () => Promise<readonly StoredKey[]>) {
    if (!this.guide) {
      const stored = await read();
      // The programmes are read once matched; the keys stand in the stored order.
      this.guide = {
        keys: GuideKeys.ofKeys<GuideProgramme>(stored.map((s) => s.key)),
        counts: new Map(stored.map((s) => [s.key, s.count])),
      };
    }
    return this.guide;
  }
}

export const matchMemo = new MatchMemo();

export const MATCH_LIMIT_MS = 30_000;
export const TIMED_OUT = "timed out";

export interface CategoryLoadDeps {
  memo: MatchMemo;
  /** The category's entry in the EPG memory store, when it holds programmes. */
  cached(category: string): Programmes | null;
  /** The keys of the source's stored guide channels, in the order the guide is read. */
  readKeys(): Promise<readonly StoredKey[]>;
  /** The programmes of these stored channels, with the source's time shift applied. */
  readLists(keys: readonly string[]): Promise<GuideMap>;
  /** Shows the programmes read so far while the rest are read (first rows first). */
  partly?(programmes: Programmes): void;
  /** Guide channel → guide key choices of the user, for this source. */
  manual?: Readonly<Record<string, string>>;
  limitMs?: number;
}

export type CategoryLoad =
  | { from: "memory" | "memo" | "guide"; programmes: Programmes }
  | { from: "none"; programmes: Programmes }
  | { from: "timeout"; programmes: Programmes };

export async function loadCategoryProgrammes(
  category: string,
  channels: readonly GuideChannel[],
  deps: CategoryLoadDeps,
): Promise<CategoryLoad> {
  const cached = deps.cached(category);
  if (cached) return { from: "memory", programmes: cached };
  if (channels.length === 0) return { from: "none", programmes: {} };
  const keys = channels.map(channelKey);
  const remembered = deps.memo.lookup(keys);
  if (remembered) return { from: "memo", programmes: remembered };
  try {
    return await withTimeLimit(
      async (signal) => {
        const guide = await deps.memo.keysOf(deps.readKeys);
        if (guide.keys.keys.length === 0) return { from: "none", programmes: {} } as const;
        const matched = await matchGuideKeys(channels, guide.keys, "view", { signal, manual: deps.manual });
        const filed = (lists: GuideMap) => {
          const programmes: Programmes = {};
          for (const [channel, key] of matched) if (key in lists) programmes[channel] = lists[key];
          return programmes;
        };
        // The keys in the channels' order: the first batches hold the first rows.
        const lists = await readInBatches([...new Set(matched.values())], guide.counts, deps.readLists, {
          signal,
          onBatch: deps.partly && ((read) => deps.partly?.(filed(read))),
        });
        // A matching cut short by the limit leaves nothing half-remembered.
        if (signal.aborted) return { from: "timeout", programmes: {} } as const;
        const programmes: Programmes = {};
        for (const [channel, key] of matched) programmes[channel] = lists[key] ?? [];
        for (const key of keys) {
          // A list that could not be read is read again next time.
          const found = matched.get(key);
          if (found === undefined || found in lists) deps.memo.remember(key, programmes[key] ?? []);
        }
        return { from: "guide", programmes } as const;
      },
      deps.limitMs ?? MATCH_LIMIT_MS,
      TIMED_OUT,
    );
  } catch (error) {
    if (error instanceof Error && error.message === TIMED_OUT) return { from: "timeout", programmes: {} };
    console.error("[EPG v2] Failed to match the category:", error);
    return { from: "none", programmes: {} };
  }
}

/** Programmes read in one call at most: a batch's answer is parsed in one piece by the page. */
const BATCH_PROGRAMMES = 2_000;

/**
 * Reads the lists of these keys in batches of about BATCH_PROGRAMMES
 * programmes, so no one answer holds the page long. The next batch is asked
 * for while the page takes in the one before, so the core's reading and the
 * page's overlap; batches are taken in the keys' order.
 */
export async function readInBatches(
  keys: readonly string[],
  counts: ReadonlyMap<string, number>,
  read: (keys: readonly string[]) => Promise<GuideMap>,
  options: { signal?: AbortSignal; onBatch?: (readSoFar: GuideMap) => void } = {},
): Promise<GuideMap> {
  const { signal, onBatch } = options;
  const batches: string[][] = [];
  let held = 0;
  for (const key of keys) {
    const count = counts.get(key) ?? 0;
    if (batches.length === 0 || (batches[batches.length - 1].length > 0 && held + count > BATCH_PROGRAMMES)) {
      batches.push([]);
      held = 0;
    }
    batches[batches.length - 1].push(key);
    held += count;
  }
  const lists: Record<string, GuideProgramme[]> = {};
  let next = batches.length > 0 ? read(batches[0]) : null;
  for (let i = 0; next && !signal?.aborted; i++) {
    const current = next;
    next = i + 1 < batches.length ? read(batches[i + 1]) : null;
    // A batch asked for ahead and then dropped (the signal aborted) must not report a failure nobody awaits.
    next?.catch(() => {});
    Object.assign(lists, await current);
    if (!signal?.aborted) onBatch?.(lists);
  }
  return lists;
}
