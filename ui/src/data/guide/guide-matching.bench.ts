// The guide view's matching of one category: 2,000 channels against a stored
// guide of 10,000 channels (view variant). The costly channels are the ones
// the guide lacks: every rule that searches the keys reads all of them.
// Run: bench/guide-view/match.sh
import { bench, describe } from "vitest";
import { GuideKeys, matchGuideChannels, type MatchableChannel } from "./guide-matching";

const GUIDE_SIZE = 10_000;
const CATEGORY_SIZE = 2_000;

// Words of the guide's channels, and others that no guide channel uses.
const GUIDE_WORDS = ["sport", "news", "movie", "kids", "music", "drama", "docu", "comedy", "arena", "cinema"];
const OTHER_WORDS = ["zeta", "quorra", "vexil", "bramo", "tundel", "oskar", "wimble", "pyxis"];
const COUNTRIES = ["uk", "us", "de", "fr", "it", "es", "pl", "nl"];
const pick = <T>(list: readonly T[], i: number) => list[i % list.length];

// As the guide download stores them: placed channels under their guide ids, some under their names.
const guide: Record<string, { title: string }[]> = {};
for (let i = 0; i < GUIDE_SIZE; i++) {
  const key =
    i % 5 === 0
      ? `${pick(GUIDE_WORDS, i).toUpperCase()} ${pick(GUIDE_WORDS, i >> 3)} ${i} HD`
      : `${pick(GUIDE_WORDS, i)}${pick(GUIDE_WORDS, i >> 4)}${i}.${pick(COUNTRIES, i)}`;
  guide[key] = [{ title: `on ${key}` }];
}

/** Channel names with nothing in common with the guide (no digits: a number is a shared token). */
const strangerName = (i: number) =>
  `${pick(OTHER_WORDS, i)} ${pick(OTHER_WORDS, (i >> 3) + 1)} ${String.fromCharCode(97 + (i % 26))}${String.fromCharCode(97 + ((i >> 5) % 26))}x`;

// A category that the guide does not carry: Xtream channels without guide ids.
const unguided: MatchableChannel[] = Array.from({ length: CATEGORY_SIZE }, (_, i) => ({
  name: strangerName(i),
  stream_id: 900_000 + i,
}));

// A usual category: a quarter found by guide id, a quarter with a guide id the
// guide lacks (rule B ends them), a quarter found by name, a quarter not at all.
const keys = Object.keys(guide);
const mixed: MatchableChannel[] = Array.from({ length: CATEGORY_SIZE }, (_, i) => {
  const key = keys[(i * 4999) % GUIDE_SIZE];
  switch (i % 4) {
    case 0:
      return { name: `Channel ${i}`, epg_channel_id: key, stream_id: 900_000 + i };
    case 1:
      return { name: `Channel ${i}`, epg_channel_id: `gone${i}.tv`, stream_id: 900_000 + i };
    case 2:
      return { name: `${key.split(/[.\s]/)[0]} FHD`, stream_id: 900_000 + i };
    default:
      return { name: strangerName(i), stream_id: 900_000 + i };
  }
});

/** The whole matching of a category on a fresh guide, and the longest stretch it held the loop. */
async function heldLoop(channels: readonly MatchableChannel[]): Promise<string> {
  let longest = 0;
  let last = performance.now();
  let running = true;
  const beat = () => {
    const now = performance.now();
    longest = Math.max(longest, now - last);
    last = now;
    if (running) setImmediate(beat);
  };
  setImmediate(beat);
  const start = performance.now();
  await matchGuideChannels(channels, new GuideKeys(guide), "view");
  const total = performance.now() - start;
  running = false;
  return `${total.toFixed(0)} ms, the loop held at most ${longest.toFixed(1)} ms`;
}

const prepared = new GuideKeys(guide);
console.log(`a category the guide lacks: ${await heldLoop(unguided)}; a usual category: ${await heldLoop(mixed)}`);

describe(`matching ${CATEGORY_SIZE} channels against ${GUIDE_SIZE} guide channels (view)`, () => {
  const once = { iterations: 3, time: 0, warmupIterations: 1, warmupTime: 0 };
  bench("measuring the guide's keys", () => void new GuideKeys(guide), once);
  bench("a category the guide lacks", async () => void (await matchGuideChannels(unguided, prepared, "view")), once);
  bench("a usual category", async () => void (await matchGuideChannels(mixed, prepared, "view")), once);
});
