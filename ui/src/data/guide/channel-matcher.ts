// The advanced channel matcher: picks the guide key that stands for a channel
// by its name and stream id, trying strategies from the surest to the loosest.
import { editDistance, nameKey, phoneticCode } from "./text-measures";

export type MatchStrategy =
  | "exact_stream_id"
  | "exact_normalized"
  | "substring_bidirectional"
  | "token_matching"
  | "phonetic_matching"
  | "levenshtein_matching";

export interface ChannelMatch {
  channel: string;
  strategy: MatchStrategy;
  confidence: number;
  matchKey: string;
}

export interface ChannelMatcherOptions {
  logMatches?: boolean;
  minConfidence?: number;
  /** Whether a strategy may answer the candidate at this index; every one when not given. */
  accept?: (index: number, strategy: MatchStrategy) => boolean;
}

const NOISE_WORDS = new Set([
  ...["hd", "fhd", "uhd", "4k", "8k", "sd", "hevc", "h264", "h265", "mpeg", "mp4", "avi", "mkv"],
  ...["uk", "us", "usa", "ca", "au", "eu", "asia", "latam", "int", "international", "local", "regional"],
  ...["vip", "premium", "basic", "standard", "plus", "pro", "max"],
  ...["the", "a", "an", "and", "or", "but", "in", "on", "at", "to", "for", "of", "with", "by"],
]);

/** The name's own words, without quality, region, tier and filler words. */
export function matcherWords(name: string): string[] {
  return name
    .toLowerCase()
    .replace(/[^a-z0-9\s]/g, " ")
    .split(/\s+/)
    .filter((word) => word.length > 1 && !NOISE_WORDS.has(word));
}

export function streamIdVariants(streamId: string | number | null | undefined): string[] {
  const id = streamId === null || streamId === undefined ? "" : String(streamId).toLowerCase();
  if (id === "") return [];
  return [
    id,
    `stream_${id}`,
    `channel_${id}`,
    `id_${id}`,
    id.padStart(4, "0"),
    id.padStart(5, "0"),
    id.replace(/^0+/, ""),
  ].filter((form) => form !== "");
}

const alnumRuns = (text: string) => text.match(/[a-z0-9]+/g) ?? [];
const wordRuns = (text: string) => text.match(/\w+/g) ?? [];
const overlaps = (a: string, b: string) => a.includes(b) || b.includes(a);

interface Candidate {
  text: string;
  lower: string;
  key: string;
  phonetic: string;
}

/**
 * Candidates are prepared once, so one matcher answers many channels (a
 * guide of thousands of keys) without measuring the same key again.
 */
export class ChannelMatcher {
  private readonly candidates: Candidate[];

  constructor(candidates: readonly string[]) {
    this.candidates = candidates.map((text) => {
      const key = nameKey(text);
      return { text, lower: text.toLowerCase(), key, phonetic: phoneticCode(key) };
    });
  }

  match(
    name: string,
    streamId: string | number | null | undefined,
    options: ChannelMatcherOptions = {},
  ): ChannelMatch | null {
    const { logMatches = false, minConfidence = 30, accept = () => true } = options;
    const a = nameKey(name);
    const sound = phoneticCode(a);
    const words = matcherWords(name);
    const ids = new Set(streamIdVariants(streamId));
    const aRuns = wordRuns(a);

    const strategies: [MatchStrategy, (c: Candidate) => boolean, (c: Candidate) => number][] = [
      ["exact_stream_id", (c) => ids.has(c.lower), () => 100],
      // An empty name key equals, and is contained in, every other empty key.
      ["exact_normalized", (c) => a !== "" && c.key === a, () => 95],
      [
        "substring_bidirectional",
        (c) => a !== "" && c.key !== "" && overlaps(c.key, a),
        (c) => 80 + (15 * Math.min(a.length, c.text.length)) / Math.max(a.length, c.text.length),
      ],
      [
        "token_matching",
        (c) => {
          if (words.length === 0) return false;
          const runs = alnumRuns(c.lower);
          const hits = words.filter((w) => runs.some((r) => overlaps(w, r))).length;
          return hits >= Math.ceil(0.67 * words.length);
        },
        (c) => {
          const runs = wordRuns(c.lower);
          const hits = aRuns.filter((w) => runs.some((r) => overlaps(w, r))).length;
          return 70 + (25 * hits) / Math.max(aRuns.length, runs.length, 1);
        },
      ],
      ["phonetic_matching", (c) => sound !== "" && c.phonetic === sound, () => 65],
      [
        "levenshtein_matching",
        (c) => {
          const limit = Math.floor(0.3 * Math.max(a.length, c.key.length));
          // Lengths apart by more than the limit cannot come within it.
          if (Math.abs(a.length - c.key.length) > limit) return false;
          const distance = editDistance(a, c.key);
          return distance > 0 && distance <= limit;
        },
        (c) => Math.max(0, 75 - (50 * editDistance(a, c.text)) / Math.max(a.length, c.text.length)),
      ],
    ];

    for (const [strategy, test, confidenceOf] of strategies) {
      const found = this.candidates.find((c, i) => test(c) && accept(i, strategy));
      if (!found) continue;
      const confidence = Math.min(100, Math.max(0, Math.round(confidenceOf(found))));
      if (confidence < minConfidence) continue;
      if (logMatches) console.log("[ChannelMatcher] Matched", name, "→", found.text, strategy, confidence);
      return { channel: found.text, strategy, confidence, matchKey: found.text };
    }
    return null;
  }
}

/** One-off form: a matcher over these candidates, asked once. */
export function matchChannel(
  name: string,
  streamId: string | number | null | undefined,
  candidates: readonly string[],
  options?: ChannelMatcherOptions,
): ChannelMatch | null {
  return new ChannelMatcher(candidates).match(name, streamId, options);
}
