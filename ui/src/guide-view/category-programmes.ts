// A category's programmes for the guide view: from the EPG memory store when
// it holds the category, else from the match memo, else read from the guide
// store and matched to the channels (in slices, within a time limit).
import { GuideKeys, matchGuideChannels } from "../data/guide/guide-matching";
import { withTimeLimit } from "../data/time-limit";
import type { GuideProgramme } from "../state/epg-memory";
import { channelKey, type GuideChannel } from "./guide-rules";

export type Programmes = Record<string, GuideProgramme[]>;
type GuideMap = Readonly<Record<string, GuideProgramme[]>>;

/**
 * Matches kept for the whole run, for one source and one guide download:
 * opening a category again costs no guide read. The read guide is kept with
 * them, so a second category is matched without deciphering every row again.
 */
export class MatchMemo {
  private owner = "";
  private readonly matched = new Map<string, GuideProgramme[]>();
  private guide: GuideKeys<GuideProgramme> | null = null;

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

  async guideOf(read: () => Promise<GuideMap>): Promise<GuideKeys<GuideProgramme>> {
    this.guide ??= new GuideKeys<GuideProgramme>(await read());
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
  /** The source's whole guide, with its time shift applied. */
  readGuide(): Promise<GuideMap>;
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
        const guide = await deps.memo.guideOf(deps.readGuide);
        if (guide.keys.length === 0) return { from: "none", programmes: {} } as const;
        const matched = await matchGuideChannels(channels, guide, "view", { signal, manual: deps.manual });
        // A matching cut short by the limit leaves nothing half-remembered.
        if (signal.aborted) return { from: "timeout", programmes: {} } as const;
        for (const key of keys) deps.memo.remember(key, matched[key] ?? []);
        return { from: "guide", programmes: matched } as const;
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
