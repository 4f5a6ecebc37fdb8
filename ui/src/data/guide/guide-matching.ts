// Finding a channel's programmes among the keys of a programme map. Guide ids
// rarely equal the channel records, so the rules go from exact ids to names,
// shared words and stream id forms; each reader uses its own sequence of them.
import { yieldToInterface } from "../../lib/yield-to-interface";
import { ChannelMatcher } from "./channel-matcher";
import { normalizeChannelId } from "./programmes";

export type GuideRule = "manual" | "A" | "B" | "C" | "D" | "E" | "F" | "G" | "H" | "I" | "J";
export type MatchVariant = "stored" | "fetched" | "view";

export const VARIANT_RULES: Record<MatchVariant, readonly GuideRule[]> = {
  stored: ["A", "B", "C", "D"],
  fetched: ["A", "E", "F", "G", "H", "I", "J"],
  view: ["A", "B", "C", "D", "F", "G", "H", "I"],
};

/** The channel fields the rules read (a channel record carries them under these names). */
export interface MatchableChannel {
  name?: unknown;
  epgId?: unknown;
  epg_channel_id?: unknown;
  stream_id?: unknown;
  streamId?: unknown;
  [field: string]: unknown;
}

/**
 * Lower case, letters and digits only. Unlike the name key it keeps letters
 * outside a-z, so names in other scripts still have a text to compare.
 */
export function normaliseText(text: string): string {
  return text.toLowerCase().replace(/[^\p{L}\p{N}]/gu, "");
}

const REGION_QUALITY = new Set(
  "uk us usa hd fhd uhd 4k 8k sd hevc h264 h265 vip ca au eu asia latam int international".split(" "),
);

/** Rule G's tokens: the name's words without quality and region words. */
export function sharedTokens(name: string): string[] {
  return name
    .toLowerCase()
    .replace(/[^\p{L}\p{N}\s]/gu, " ")
    .split(/\s+/)
    .filter((token) => token.length > 1 && !REGION_QUALITY.has(token));
}

const runsOf = (lower: string) => lower.match(/[\p{L}\p{N}]+/gu) ?? [];
const overlaps = (a: string, b: string) => a.includes(b) || b.includes(a);

const text = (value: unknown) => (value === undefined || value === null ? "" : String(value));

/** The keys of one programme map with what the rules compare, measured once per map. */
export class GuideKeys<P> {
  readonly keys: string[];
  private readonly normalised: string[];
  private readonly lower: string[];
  private readonly runs: string[][];
  private advanced: ChannelMatcher | null = null;

  constructor(readonly map: Readonly<Record<string, P[]>>) {
    this.keys = Object.keys(map);
    this.normalised = this.keys.map(normaliseText);
    this.lower = this.keys.map((k) => k.toLowerCase());
    this.runs = this.lower.map(runsOf);
  }

  has(key: string): boolean {
    return key !== "" && Object.hasOwn(this.map, key);
  }

  findNormalised(test: (normalisedKey: string) => boolean): string | null {
    const i = this.normalised.findIndex((k) => k !== "" && test(k));
    return i < 0 ? null : this.keys[i];
  }

  findLower(test: (lowerKey: string) => boolean): string | null {
    const i = this.lower.findIndex(test);
    return i < 0 ? null : this.keys[i];
  }

  findRuns(test: (runs: string[]) => boolean): string | null {
    const i = this.runs.findIndex(test);
    return i < 0 ? null : this.keys[i];
  }

  matcher(): ChannelMatcher {
    this.advanced ??= new ChannelMatcher(this.keys);
    return this.advanced;
  }
}

export interface GuideMatch<P> {
  key: string;
  rule: GuideRule;
  programmes: P[];
}

export interface MatchOptions {
  /** Channel key → guide key the user chose; it wins over every rule. */
  manual?: Readonly<Record<string, string>>;
}

function findKey<P>(rule: GuideRule, channel: MatchableChannel, guide: GuideKeys<P>): string | null {
  const name = text(channel.name);
  const guideId = text(channel.epgId) || text(channel.epg_channel_id);
  const streamId = text(channel.stream_id) || text(channel.streamId);
  switch (rule) {
    case "A":
      return guide.has(guideId) ? guideId : null;
    case "B": {
      if (!guideId.includes(".")) return null;
      const prefix = normaliseText(guideId.slice(0, guideId.indexOf(".")));
      return prefix === "" ? null : guide.findNormalised((k) => overlaps(k, prefix));
    }
    case "C":
      return guide.has(name) ? name : null;
    case "D": {
      const key = normalizeChannelId(channel);
      return guide.has(key) ? key : null;
    }
    case "E":
      return guide.has(streamId) ? streamId : null;
    case "F": {
      const wanted = normaliseText(name);
      if (wanted === "") return null;
      return guide.findNormalised((k) => k === wanted) ?? guide.findNormalised((k) => overlaps(k, wanted));
    }
    case "G": {
      const tokens = sharedTokens(name);
      if (tokens.length === 0) return null;
      const needed = Math.max(1, Math.floor(0.67 * tokens.length));
      return guide.findLower((k) => tokens.filter((t) => k.includes(t)).length >= needed);
    }
    case "H": {
      const words = runsOf(name.toLowerCase()).filter((w) => w.length > 2);
      if (words.length === 0) return null;
      const needed = Math.ceil(words.length / 2);
      return guide.findRuns((runs) => words.filter((w) => runs.some((r) => overlaps(w, r))).length >= needed);
    }
    case "I": {
      if (streamId === "") return null;
      const id = streamId.toLowerCase();
      const forms = [id, `stream_${id}`, `channel_${id}`, id.padStart(4, "0"), id.replace(/^0+/, "")].filter(
        (f) => f !== "",
      );
      return guide.findLower((k) => k !== "" && forms.some((f) => overlaps(k, f)));
    }
    case "J": {
      const hit = guide.matcher().match(name, streamId, { logMatches: true, minConfidence: 40 });
      if (hit) console.log("[MiniGuide] Advanced match:", name, hit.matchKey, hit.strategy, hit.confidence);
      return hit?.matchKey ?? null;
    }
    case "manual":
      return null;
  }
}

/** The programmes of the first key a rule of the variant finds, or null. */
export function matchGuideChannel<P>(
  channel: MatchableChannel,
  guide: GuideKeys<P> | Readonly<Record<string, P[]>>,
  variant: MatchVariant,
  options: MatchOptions = {},
): GuideMatch<P> | null {
  const keys = guide instanceof GuideKeys ? guide : new GuideKeys(guide);
  const chosen = options.manual?.[normalizeChannelId(channel)];
  if (chosen && keys.has(chosen)) return { key: chosen, rule: "manual", programmes: keys.map[chosen] };
  const hasDottedId = (text(channel.epgId) || text(channel.epg_channel_id)).includes(".");
  for (const rule of VARIANT_RULES[variant]) {
    const key = findKey(rule, channel, keys);
    if (key !== null) return { key, rule, programmes: keys.map[key] };
    // A dotted guide id names its channel; a looser rule would find a wrong one.
    if (rule === "B" && hasDottedId) return null;
  }
  return null;
}

/** Only channels with a real stream id are matched against fetched guide files. */
export function hasNumericStreamId(channel: MatchableChannel): boolean {
  const id = Number(text(channel.stream_id) || text(channel.streamId));
  return Number.isFinite(id) && id !== 0;
}

const SLICE_MS = 12;

/**
 * Matches every channel and files the programmes under each channel's key.
 * Works in slices of about 12 ms so the page keeps drawing; stops early when
 * the signal aborts (what was matched so far is returned).
 */
export async function matchGuideChannels<P>(
  channels: readonly MatchableChannel[],
  guide: GuideKeys<P> | Readonly<Record<string, P[]>>,
  variant: MatchVariant,
  options: MatchOptions & { signal?: AbortSignal; now?: () => number } = {},
): Promise<Record<string, P[]>> {
  const keys = guide instanceof GuideKeys ? guide : new GuideKeys(guide);
  const now = options.now ?? (() => performance.now());
  const result: Record<string, P[]> = {};
  let sliceStart = now();
  for (const channel of channels) {
    if (options.signal?.aborted) break;
    if (variant === "fetched" && !hasNumericStreamId(channel)) continue;
    const found = matchGuideChannel(channel, keys, variant, options);
    if (found) result[normalizeChannelId(channel)] = found.programmes;
    if (now() - sliceStart > SLICE_MS) {
      await yieldToInterface();
      sliceStart = now();
    }
  }
  return result;
}
