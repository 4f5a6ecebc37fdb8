// The guide channels offered when the user picks one for a channel by hand:
// what the matcher thinks likeliest first, then the rest that fit the search.
import { ChannelMatcher, matcherWords } from "./channel-matcher";

export const CHOICES_SHOWN = 100;

/** A stored guide channel: its key and the name the guide gave it. */
export interface GuideChannelEntry {
  key: string;
  name: string;
}

const searchText = (entry: GuideChannelEntry) => `${entry.key} ${entry.name}`.toLowerCase();
const SUGGESTIONS = 5;

/** The channel's likeliest guide keys: the matcher's answer, then keys (or guide names) sharing most of its words. */
export function suggestedKeys(
  name: string,
  streamId: string | number | null | undefined,
  entries: readonly GuideChannelEntry[],
  matcher: ChannelMatcher = new ChannelMatcher(entries.map((e) => e.key)),
): string[] {
  const out: string[] = [];
  const best = matcher.match(name, streamId, { minConfidence: 0 });
  if (best) out.push(best.matchKey);
  const words = matcherWords(name);
  if (words.length === 0) return out;
  const scored: { key: string; hits: number }[] = [];
  for (const entry of entries) {
    if (entry.key === best?.matchKey) continue;
    const lower = searchText(entry);
    const hits = words.filter((w) => lower.includes(w)).length;
    if (hits > 0) scored.push({ key: entry.key, hits });
  }
  scored.sort((a, b) => b.hits - a.hits || a.key.length - b.key.length);
  for (const { key } of scored.slice(0, SUGGESTIONS - out.length)) out.push(key);
  return out;
}

/**
 * The list the dialog shows: suggestions that fit the search, then every
 * other guide channel whose key or name contains it (ignoring case), at most
 * CHOICES_SHOWN.
 */
export function guideChoices(
  suggested: readonly string[],
  entries: readonly GuideChannelEntry[],
  search: string,
): GuideChannelEntry[] {
  const wanted = search.trim().toLowerCase();
  const fits = (entry: GuideChannelEntry) => wanted === "" || searchText(entry).includes(wanted);
  const byKey = new Map(entries.map((e) => [e.key, e]));
  const out = suggested.flatMap((key) => {
    const entry = byKey.get(key);
    return entry && fits(entry) ? [entry] : [];
  });
  const taken = new Set(out.map((e) => e.key));
  for (const entry of entries) {
    if (out.length >= CHOICES_SHOWN) break;
    if (!taken.has(entry.key) && fits(entry)) out.push(entry);
  }
  return out;
}
