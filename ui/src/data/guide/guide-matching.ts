// Finding a channel's programmes among the keys of a programme map. Guide ids
// rarely equal the channel records, so the rules go from exact ids to names,
// shared words and stream id forms; each reader uses its own sequence of them.
import { yieldToInterface } from "../../lib/yield-to-interface";
import { ChannelMatcher } from "./channel-matcher";
import { marksAgree, nameMarks, plainName, type NameMarks } from "./name-marks";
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

const text = (value: unknown) => (value === undefined || value === null ? "" : String(value));

const SEPARATOR = "\n";
/** Length of the pieces whose texts are listed: a text holds a part only if it holds each of its pieces. */
const GRAM = 3;

/** The first position in a sorted list whose value is at least `value`. */
function lowerBound(list: readonly number[], value: number): number {
  let low = 0;
  let high = list.length;
  while (low < high) {
    const mid = (low + high) >> 1;
    if (list[mid] < value) low = mid + 1;
    else high = mid;
  }
  return low;
}

/** A three-character piece as a number (three UTF-16 units of 16 bits fit a double exactly). */
const gramAt = (text: string, at: number) =>
  text.charCodeAt(at) * 4294967296 + text.charCodeAt(at + 1) * 65536 + text.charCodeAt(at + 2);

/** Which texts a search may answer (by index); every one when none is given. */
export type Accept = (index: number) => boolean;
const anyText: Accept = () => true;

/**
 * Texts in order, searched without reading each one. A part's texts are
 * found through the texts of its rarest three-character piece (a short part
 * through one search of the texts joined); the texts inside a part are among
 * its pieces, looked up in a map. Empty texts match nothing. Answers are
 * indexes into the texts; the first one the caller accepts wins. The lists are made on the
 * first search, so an index that no rule asks for costs nothing.
 */
export class TextIndex {
  private readonly texts: string[] = [];
  private joined = "";
  private readonly starts: number[] = [];
  /** Each text → the indexes holding it, in order. */
  private readonly indexesOf = new Map<string, number[]>();
  private readonly grams = new Map<number, number[]>();
  private longest = 0;
  private end = 0;
  private made = false;

  /** The texts are the sources in their form (lower case, normalised, ...), measured as the lists are made. */
  constructor(
    private readonly sources: readonly string[],
    private readonly form: (source: string) => string = (t) => t,
  ) {}

  /** Makes the lists of up to `count` more texts; true once they are all made. */
  makeSome(count: number): boolean {
    if (this.made) return true;
    const last = Math.min(this.sources.length, this.texts.length + count);
    for (let i = this.texts.length; i < last; i++) {
      const t = this.form(this.sources[i]);
      this.texts.push(t);
      this.starts.push(this.end);
      this.end += t.length + SEPARATOR.length;
      this.longest = Math.max(this.longest, t.length);
      if (t !== "") {
        const same = this.indexesOf.get(t);
        if (same) same.push(i);
        else this.indexesOf.set(t, [i]);
      }
      for (let g = 0; g + GRAM <= t.length; g++) {
        const gram = gramAt(t, g);
        const list = this.grams.get(gram);
        if (!list) this.grams.set(gram, [i]);
        else if (list[list.length - 1] !== i) list.push(i);
      }
    }
    if (this.texts.length < this.sources.length) return false;
    this.joined = this.texts.join(SEPARATOR);
    this.made = true;
    return true;
  }

  private make(): void {
    this.makeSome(Infinity);
  }

  /** The first text equal to the part, or -1. */
  equal(part: string, accept: Accept = anyText): number {
    this.make();
    return this.indexesOf.get(part)?.find(accept) ?? -1;
  }

  /** The first text that contains the part, from the index `from` on, or -1. */
  containing(part: string, from = 0, accept: Accept = anyText): number {
    if (part === "" || from >= this.sources.length) return -1;
    this.make();
    const candidates = this.candidates(part);
    if (candidates) {
      for (let k = lowerBound(candidates, from); k < candidates.length; k++) {
        if (this.texts[candidates[k]].includes(part) && accept(candidates[k])) return candidates[k];
      }
      return -1;
    }
    // A part holding the separator could span two texts: look at each one.
    if (part.includes(SEPARATOR)) {
      for (let i = from; i < this.texts.length; i++) if (this.texts[i].includes(part) && accept(i)) return i;
      return -1;
    }
    for (let at = this.joined.indexOf(part, this.starts[from]); at >= 0;) {
      const i = this.textAt(at);
      if (accept(i)) return i;
      if (i + 1 >= this.texts.length) return -1;
      at = this.joined.indexOf(part, this.starts[i + 1]);
    }
    return -1;
  }

  /** Every text that contains the part, in order. */
  allContaining(part: string): number[] {
    this.make();
    const candidates = this.candidates(part);
    if (candidates) return candidates.filter((i) => this.texts[i].includes(part));
    const found: number[] = [];
    for (let i = this.containing(part); i >= 0; i = this.containing(part, i + 1)) found.push(i);
    return found;
  }

  /** The first non-empty text that contains the part or is contained in it, or -1. */
  overlapping(part: string, accept: Accept = anyText): number {
    if (part === "") return -1;
    this.make();
    let first = this.containing(part, 0, accept);
    if (first < 0) first = this.texts.length;
    // Texts inside the part are among its pieces.
    for (let begin = 0; begin < part.length; begin++) {
      const end = Math.min(part.length, begin + this.longest);
      for (let stop = begin + 1; stop <= end; stop++) {
        const same = this.indexesOf.get(part.slice(begin, stop));
        const i = same?.find((k) => k >= first || accept(k));
        if (i !== undefined && i < first) first = i;
      }
    }
    return first === this.texts.length ? -1 : first;
  }

  /** The texts holding the part's rarest piece (a superset of those holding the part), or null for a short part. */
  private candidates(part: string): readonly number[] | null {
    if (part.length < GRAM) return null;
    let rarest: readonly number[] | null = null;
    for (let g = 0; g + GRAM <= part.length; g++) {
      const list = this.grams.get(gramAt(part, g));
      if (!list) return [];
      if (!rarest || list.length < rarest.length) rarest = list;
    }
    return rarest;
  }

  private textAt(offset: number): number {
    let low = 0;
    let high = this.starts.length - 1;
    while (low < high) {
      const mid = (low + high + 1) >> 1;
      if (this.starts[mid] <= offset) low = mid;
      else high = mid - 1;
    }
    return low;
  }
}

/** The first accepted index at which at least `needed` of the lists (sorted indexes, one per word) meet, or -1. */
function firstShared(lists: readonly (readonly number[])[], needed: number, accept: Accept): number {
  const counts = new Map<number, number>();
  let best = -1;
  for (const list of lists) {
    for (const i of list) {
      if (best >= 0 && i >= best) break;
      const count = (counts.get(i) ?? 0) + 1;
      counts.set(i, count);
      if (count >= needed && (best < 0 || i < best) && accept(i)) best = i;
    }
  }
  return best;
}

const lowerCase = (t: string) => t.toLowerCase();
/** Keys whose lists are made between two checks of the clock. */
const KEYS_PER_STEP = 500;

/** The keys of one programme map with what the rules compare, measured once per map. */
export class GuideKeys<P> {
  readonly keys: string[];
  // Each form of the keys is measured when a rule first asks for it, or by prepare().
  private readonly normalised: TextIndex;
  private readonly lower: TextIndex;
  /** Each run of letters and digits of the lower-cased keys → the keys holding it, in order. */
  private readonly runKeys = new Map<string, number[]>();
  private runsMade = 0;
  private longestRun = 0;
  private advanced: ChannelMatcher | null = null;
  private readonly marks = new Map<number, NameMarks>();
  /** Each key's index, made when first asked. */
  private indexes: Map<string, number> | null = null;

  /** Keys alone, for matching before any programme is read: each key's list is empty. */
  static ofKeys<P>(keys: readonly string[]): GuideKeys<P> {
    const none: P[] = [];
    return new GuideKeys<P>(Object.fromEntries(keys.map((key) => [key, none])));
  }

  constructor(readonly map: Readonly<Record<string, P[]>>) {
    this.keys = Object.keys(map);
    this.normalised = new TextIndex(this.keys, normaliseText);
    this.lower = new TextIndex(this.keys, lowerCase);
  }

  has(key: string): boolean {
    return key !== "" && Object.hasOwn(this.map, key);
  }

  indexOf(key: string): number {
    this.indexes ??= new Map(this.keys.map((k, i) => [k, i]));
    return this.indexes.get(key) ?? -1;
  }

  private keyAt(i: number): string | null {
    return i < 0 ? null : this.keys[i];
  }

  /**
   * Measures the keys as the rules will search them, a few hundred keys at a
   * time, pausing whenever a slice has run its time, so that a large guide
   * does not hold the page while the lists are made.
   */
  async prepare(rules: readonly GuideRule[], pause: () => Promise<void>, now: () => number, sliceMs: number) {
    const steps: ((count: number) => boolean)[] = [];
    if (rules.includes("B") || rules.includes("F")) steps.push((n) => this.normalised.makeSome(n));
    if (rules.some((r) => r === "G" || r === "H" || r === "I")) steps.push((n) => this.lower.makeSome(n));
    if (rules.includes("H")) steps.push((n) => this.makeRuns(n));
    let sliceStart = now();
    for (const step of steps) {
      while (!step(KEYS_PER_STEP)) {
        if (now() - sliceStart > sliceMs) {
          await pause();
          sliceStart = now();
        }
      }
    }
  }

  /** The marks of the key at an index, measured when first asked. */
  marksAt(i: number): NameMarks {
    let marks = this.marks.get(i);
    if (!marks) {
      marks = nameMarks(this.keys[i]);
      this.marks.set(i, marks);
    }
    return marks;
  }

  /** The first accepted key whose normalised form equals the normalised text. */
  equalNormalised(normalised: string, accept: Accept = anyText): string | null {
    return this.keyAt(this.normalised.equal(normalised, accept));
  }

  /** The first accepted key whose normalised form contains the normalised text or is contained in it. */
  overlappingNormalised(normalised: string, accept: Accept = anyText): string | null {
    return this.keyAt(this.normalised.overlapping(normalised, accept));
  }

  /** The first accepted non-empty key whose lower-cased text contains one of the forms or is contained in one. */
  overlappingLower(forms: readonly string[], accept: Accept = anyText): string | null {
    let first = -1;
    for (const form of forms) {
      const i = this.lower.overlapping(form, accept);
      if (i >= 0 && (first < 0 || i < first)) first = i;
    }
    return this.keyAt(first);
  }

  /** The first accepted key whose lower-cased text contains at least `needed` of the tokens (a repeated token counts again). */
  withTokens(tokens: readonly string[], needed: number, accept: Accept = anyText): string | null {
    const lists = tokens.map((t) => this.lower.allContaining(t));
    return this.keyAt(firstShared(lists, needed, accept));
  }

  /**
   * The first key with at least `needed` of the words each overlapping one of
   * its runs of letters and digits: a run holds the word exactly when the key
   * holds it (the word is letters and digits), and a run inside the word is one
   * of the word's pieces.
   */
  withWords(words: readonly string[], needed: number, accept: Accept = anyText): string | null {
    this.makeRuns(Infinity);
    const runKeys = this.runKeys;
    const lists = words.map((word) => {
      const found = new Set(this.lower.allContaining(word));
      for (let begin = 0; begin < word.length; begin++) {
        const end = Math.min(word.length, begin + this.longestRun);
        for (let stop = begin + 1; stop <= end; stop++) {
          for (const i of runKeys.get(word.slice(begin, stop)) ?? []) found.add(i);
        }
      }
      return [...found].sort((a, b) => a - b);
    });
    return this.keyAt(firstShared(lists, needed, accept));
  }

  /** Files the runs of up to `count` more keys; true once every key's are filed. */
  private makeRuns(count: number): boolean {
    const last = Math.min(this.keys.length, this.runsMade + count);
    for (let i = this.runsMade; i < last; i++) {
      for (const run of runsOf(this.keys[i].toLowerCase())) {
        const list = this.runKeys.get(run);
        if (!list) this.runKeys.set(run, [i]);
        else if (list[list.length - 1] !== i) list.push(i);
        this.longestRun = Math.max(this.longestRun, run.length);
      }
    }
    this.runsMade = last;
    return last === this.keys.length;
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
  /**
   * Guide key → the channel that took it by an exact rule (its guide id, name,
   * channel key or stream id): no looser rule hands that key to another
   * channel (the same channel in another quality or country form may share it).
   */
  claimed?: ReadonlyMap<string, Claim>;
}

export interface Claim {
  channelKey: string;
  /** plainName of the channel's name. */
  plain: string;
}

/** Rules that find a key by an exact text: what they find is the channel's own. */
const EXACT_RULES: ReadonlySet<GuideRule> = new Set(["A", "C", "D", "E"]);

/** What a loose rule may answer for one channel. */
interface Judge {
  /** Keys not taken exactly by another channel. */
  free: Accept;
  /** Free keys whose name marks agree with the channel's name. */
  agreeing: Accept;
  /** Free keys whose name marks agree with the channel's guide id. */
  agreeingWithId: Accept;
}

function judgeFor<P>(channel: MatchableChannel, guide: GuideKeys<P>, claimed?: ReadonlyMap<string, Claim>): Judge {
  const own = normalizeChannelId(channel);
  let plain: string | null = null;
  const free: Accept = claimed
    ? (i) => {
        const claim = claimed.get(guide.keys[i]);
        if (claim === undefined || claim.channelKey === own) return true;
        plain ??= plainName(text(channel.name));
        return plain !== "" && plain === claim.plain;
      }
    : anyText;
  const guideId = text(channel.epgId) || text(channel.epg_channel_id);
  const agreeingWith = (source: string): Accept => {
    let marks: NameMarks | null = null;
    return (i) => {
      if (!free(i)) return false;
      marks ??= nameMarks(source);
      return marksAgree(marks, guide.marksAt(i));
    };
  };
  return { free, agreeing: agreeingWith(text(channel.name) || guideId), agreeingWithId: agreeingWith(guideId) };
}

function findKey<P>(rule: GuideRule, channel: MatchableChannel, guide: GuideKeys<P>, judge: Judge): string | null {
  const name = text(channel.name);
  const guideId = text(channel.epgId) || text(channel.epg_channel_id);
  const streamId = text(channel.stream_id) || text(channel.streamId);
  switch (rule) {
    case "A":
      return guide.has(guideId) ? guideId : null;
    case "B": {
      if (!guideId.includes(".")) return null;
      const prefix = normaliseText(guideId.slice(0, guideId.indexOf(".")));
      return guide.overlappingNormalised(prefix, judge.agreeingWithId);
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
      return guide.equalNormalised(wanted, judge.agreeing) ?? guide.overlappingNormalised(wanted, judge.agreeing);
    }
    case "G": {
      const tokens = sharedTokens(name);
      if (tokens.length === 0) return null;
      const needed = Math.max(1, Math.floor(0.67 * tokens.length));
      return guide.withTokens(tokens, needed, judge.agreeing);
    }
    case "H": {
      const words = runsOf(name.toLowerCase()).filter((w) => w.length > 2);
      if (words.length === 0) return null;
      const needed = Math.ceil(words.length / 2);
      return guide.withWords(words, needed, judge.agreeing);
    }
    case "I": {
      // Stream id forms name no channel by its name: only a key taken by another channel is passed over.
      if (streamId === "") return null;
      const id = streamId.toLowerCase();
      const forms = new Set([id, `stream_${id}`, `channel_${id}`, id.padStart(4, "0"), id.replace(/^0+/, "")]);
      forms.delete("");
      return guide.overlappingLower([...forms], judge.free);
    }
    case "J": {
      const hit = guide.matcher().match(name, streamId, {
        logMatches: true,
        minConfidence: 40,
        accept: (i, strategy) => (strategy === "exact_stream_id" ? judge.free(i) : judge.agreeing(i)),
      });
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
  options: MatchOptions & { only?: ReadonlySet<GuideRule> } = {},
): GuideMatch<P> | null {
  const keys = guide instanceof GuideKeys ? guide : new GuideKeys(guide);
  const chosen = options.manual?.[normalizeChannelId(channel)];
  if (chosen && keys.has(chosen)) return { key: chosen, rule: "manual", programmes: keys.map[chosen] };
  const hasDottedId = (text(channel.epgId) || text(channel.epg_channel_id)).includes(".");
  const judge = judgeFor(channel, keys, options.claimed);
  for (const rule of VARIANT_RULES[variant]) {
    const key = !options.only || options.only.has(rule) ? findKey(rule, channel, keys, judge) : null;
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
 * Finds every channel's guide key: channel key → guide key, in the channels'
 * order. Works in slices of about 12 ms so the page keeps drawing; stops early
 * when the signal aborts (what was matched so far is returned).
 */
export async function matchGuideKeys<P>(
  channels: readonly MatchableChannel[],
  guide: GuideKeys<P> | Readonly<Record<string, P[]>>,
  variant: MatchVariant,
  options: MatchOptions & { signal?: AbortSignal; now?: () => number } = {},
): Promise<Map<string, string>> {
  const keys = guide instanceof GuideKeys ? guide : new GuideKeys(guide);
  const now = options.now ?? (() => performance.now());
  const wanted = channels.filter((channel) => variant !== "fetched" || hasNumericStreamId(channel));
  // The keys channels take exactly come first: a looser rule never hands one to another channel.
  const claimed = new Map<string, Claim>();
  for (const channel of wanted) {
    const exact = matchGuideChannel(channel, keys, variant, { only: EXACT_RULES });
    if (exact && !claimed.has(exact.key)) {
      claimed.set(exact.key, { channelKey: normalizeChannelId(channel), plain: plainName(text(channel.name)) });
    }
  }
  const result = new Map<string, string>();
  let sliceStart = now();
  let prepared = false;
  for (const channel of wanted) {
    if (options.signal?.aborted) break;
    // A channel that its guide id does not find needs the searching rules: their lists come first, in slices.
    if (!prepared && !keys.has(text(channel.epgId) || text(channel.epg_channel_id))) {
      await keys.prepare(VARIANT_RULES[variant], yieldToInterface, now, SLICE_MS);
      prepared = true;
      if (options.signal?.aborted) break;
      sliceStart = now();
    }
    const found = matchGuideChannel(channel, keys, variant, { ...options, claimed });
    if (found) result.set(normalizeChannelId(channel), found.key);
    if (now() - sliceStart > SLICE_MS) {
      await yieldToInterface();
      sliceStart = now();
    }
  }
  return result;
}

/** As matchGuideKeys, with each channel's programmes filed under its channel key. */
export async function matchGuideChannels<P>(
  channels: readonly MatchableChannel[],
  guide: GuideKeys<P> | Readonly<Record<string, P[]>>,
  variant: MatchVariant,
  options: MatchOptions & { signal?: AbortSignal; now?: () => number } = {},
): Promise<Record<string, P[]>> {
  const keys = guide instanceof GuideKeys ? guide : new GuideKeys(guide);
  const result: Record<string, P[]> = {};
  for (const [channelKey, key] of await matchGuideKeys(channels, keys, variant, options)) {
    result[channelKey] = keys.map[key];
  }
  return result;
}
