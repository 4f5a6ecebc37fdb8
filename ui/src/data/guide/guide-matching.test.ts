import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { describe, expect, it, vi } from "vitest";
import {
  matchGuideChannel,
  matchGuideChannels,
  matchGuideKeys,
  normaliseText,
  sharedTokens,
  TextIndex,
  type MatchableChannel,
  type MatchVariant,
} from "./guide-matching";
import { marksAgree, nameMarks } from "./name-marks";
import { normalizeChannelId } from "./programmes";

const mapOf = (...keys: string[]) => Object.fromEntries(keys.map((k) => [k, [{ title: `on ${k}` }]]));

describe("matchGuideChannel", () => {
  it.each<[string, MatchableChannel, string[], MatchVariant, string | null, string?]>([
    ["A: the guide id", { epgId: "bbc1.uk", name: "BBC One" }, ["BBC One", "bbc1.uk"], "view", "bbc1.uk", "A"],
    ["B: the guide id's prefix", { epgId: "bbcone.uk", name: "x" }, ["cnn", "BBC-One HD"], "view", "BBC-One HD", "B"],
    ["B stops the stored variant", { epgId: "none.uk", name: "BBC One" }, ["BBC One"], "stored", null],
    ["B stops the view variant", { epgId: "none.uk", name: "BBC One" }, ["BBC One"], "view", null],
    [
      "fetched has no rule B",
      { epgId: "none.uk", name: "BBC One", stream_id: 9 },
      ["BBC One"],
      "fetched",
      "BBC One",
      "F",
    ],
    ["C: the name", { name: "CNN" }, ["CNN International", "CNN"], "stored", "CNN", "C"],
    ["D: the channel key", { name: "", stream_id: 7 }, ["7"], "stored", "7", "D"],
    ["E: the stream id", { name: "Zzz", stream_id: 42 }, ["4", "42"], "fetched", "42", "E"],
    [
      "F across quality and region words",
      { name: "SKY SPORTS HD UK", stream_id: 5 },
      ["sky sports"],
      "fetched",
      "sky sports",
      "F",
    ],
    ["F prefers an equal text", { name: "Sky Sports" }, ["Sky Sports News", "SKY-SPORTS"], "view", "SKY-SPORTS", "F"],
    [
      "G: shared tokens",
      { name: "Fox Sports Racing HD" },
      ["cnn", "Fox Racing Sports"],
      "view",
      "Fox Racing Sports",
      "G",
    ],
    ["H: overlapping words", { name: "Eurosport One" }, ["cnn", "euro 1"], "view", "euro 1", "H"],
    ["I: a padded stream id", { name: "Qqq", stream_id: 12 }, ["ch-0099", "ch-0012"], "view", "ch-0012", "I"],
    ["J: the advanced matcher", { name: "Discovery", stream_id: 3 }, ["Diskovery"], "fetched", "Diskovery", "J"],
    ["the view variant has no J", { name: "Discovery", stream_id: 3 }, ["Diskovery"], "view", null],
    ["stored stops after D", { name: "SKY SPORTS HD" }, ["sky sports"], "stored", null],
    ["a name of punctuation matches nothing", { name: "***" }, ["", "cnn"], "view", null],
  ])("%s", (_, channel, keys, variant, key, rule) => {
    const found = matchGuideChannel(channel, mapOf(...keys), variant);
    expect(found && { key: found.key, rule: found.rule }).toEqual(key === null ? null : { key, rule });
  });
});

// The same table drives the core's placing of guide channels, so the two cannot drift.
const namePairs = (
  JSON.parse(readFileSync(resolve(process.cwd(), "../tests/fixtures/guide-name-pairs.json"), "utf8")) as {
    pairs: { guide: string; id?: string; playlist: string; match: boolean; reason: string }[];
  }
).pairs.flatMap((pair) => [pair.guide, ...(pair.id ? [pair.id] : [])].map((key) => ({ ...pair, key })));

describe("the name rules on real-shaped names (shared table)", () => {
  it.each(namePairs.flatMap((pair) => (["view", "fetched"] as const).map((variant) => ({ ...pair, variant }))))(
    "$playlist / $key ($variant): $reason",
    ({ playlist, key, match, variant }) => {
      vi.spyOn(console, "log").mockImplementation(() => {});
      const found = matchGuideChannel({ name: playlist, stream_id: 901 }, mapOf(key), variant);
      expect(found !== null, found?.rule).toBe(match);
    },
  );
});

describe("a key a channel takes exactly", () => {
  it("is no other channel's by a looser rule, but the same channel's quality forms share it", async () => {
    const guide = mapOf("Fox News", "ITV");
    const channels = [
      { name: "Fox" },
      { name: "Fox News" },
      { name: "UK: Fox News FHD" },
      { name: "ITV HD", epg_channel_id: "ITV" },
      { name: "ITV London" },
    ];
    const found = await matchGuideKeys(channels, guide, "view");
    expect(Object.fromEntries(found)).toEqual({ "Fox News": "Fox News", "UK: Fox News FHD": "Fox News", ITV: "ITV" });
    // Alone, the looser rules would have handed both keys on.
    expect(matchGuideChannel({ name: "Fox" }, guide, "view")?.key).toBe("Fox News");
    expect(matchGuideChannel({ name: "ITV London" }, guide, "view")?.key).toBe("ITV");
  });
});

describe("a guide channel chosen by the user", () => {
  // The channel's own guide id is a key (rule A), its dotted id would stop B, its name is a key (C).
  const channel = { epgId: "bbc1.uk", name: "BBC One", stream_id: 7 };
  const guide = mapOf("bbc1.uk", "BBC One", "7", "chosen");
  it.each<MatchVariant>(["stored", "fetched", "view"])("wins over every rule (%s)", (variant) => {
    const found = matchGuideChannel(channel, guide, variant, { manual: { "bbc1.uk": "chosen", other: "7" } });
    expect(found && { key: found.key, rule: found.rule }).toEqual({ key: "chosen", rule: "manual" });
  });

  it("leaves the rules to it while the chosen key is not in the guide", () => {
    const found = matchGuideChannel(channel, guide, "view", { manual: { "bbc1.uk": "gone" } });
    expect(found?.rule).toBe("A");
  });
});

describe("matchGuideChannels", () => {
  it("files each channel's programmes under its channel key, skipping fetched channels without a stream id", async () => {
    const channels = [
      { epg_channel_id: "one.uk", name: "One", stream_id: 1 },
      { name: "Two", stream_id: "abc" },
      { name: "Three", stream_id: 0 },
    ];
    const guide = mapOf("one", "Two", "Three");
    expect(Object.keys(await matchGuideChannels(channels, guide, "view"))).toEqual(["one.uk", "Two", "Three"]);
    expect(Object.keys(await matchGuideChannels(channels, guide, "fetched"))).toEqual(["one.uk"]);
  });

  it("gives the page turns between slices, and stops when aborted", async () => {
    const channels = Array.from({ length: 50 }, (_, i) => ({ name: `Channel ${i}` }));
    let clock = 0;
    const controller = new AbortController();
    // Queued before the matcher's first turn, so it runs as soon as the matcher lets the loop turn.
    setImmediate(() => controller.abort());
    const found = await matchGuideChannels(channels, mapOf(...channels.map((c) => c.name)), "view", {
      signal: controller.signal,
      now: () => (clock += 5),
    });
    const count = Object.keys(found).length;
    expect(count).toBeGreaterThan(0);
    expect(count).toBeLessThan(50);
  });
});

describe("TextIndex", () => {
  // The first text in order wins, whichever way it overlaps.
  it.each<[string, string[], string, number, number]>([
    ["contains, then contained", ["skysports", "sky"], "skysportsnews", -1, 0],
    ["contained before containing", ["bc", "xabcx"], "abc", 1, 0],
    ["a later text contains it", ["zzz", "abcd"], "bc", 1, 1],
    ["never across two texts", ["ab", "cd"], "bc", -1, -1],
    ["empty texts match nothing", ["", "q"], "", -1, -1],
    ["a part holding the separator", ["a\nb", "x"], "a\nb", 0, 0],
  ])("%s", (_, texts, part, containing, overlapping) => {
    const index = new TextIndex(texts);
    expect(index.containing(part)).toBe(containing);
    expect(index.overlapping(part)).toBe(overlapping);
  });
});

describe("the indexed rules", () => {
  // Each rule as its definition reads: every key in the map's order.
  const runs = (t: string) => t.match(/[\p{L}\p{N}]+/gu) ?? [];
  const overlaps = (a: string, b: string) => a.includes(b) || b.includes(a);
  const str = (v: unknown) => (v === undefined || v === null ? "" : String(v));
  function byDefinition(channel: MatchableChannel, keys: string[]): string | null {
    const name = str(channel.name);
    const guideId = str(channel.epgId) || str(channel.epg_channel_id);
    const id = str(channel.stream_id).toLowerCase();
    const first = (test: (k: string) => boolean) => keys.find(test) ?? null;
    const norm = (k: string) => normaliseText(k);
    // The loose rules take only keys whose name marks agree with the channel's.
    const mine = nameMarks(name || guideId);
    const agrees = (k: string) => marksAgree(mine, nameMarks(k));
    if (keys.includes(guideId)) return guideId;
    if (guideId.includes(".")) {
      const prefix = normaliseText(guideId.slice(0, guideId.indexOf(".")));
      const byId = nameMarks(guideId);
      return prefix === ""
        ? null
        : first((k) => norm(k) !== "" && overlaps(norm(k), prefix) && marksAgree(byId, nameMarks(k)));
    }
    if (name !== "" && keys.includes(name)) return name;
    const key = normalizeChannelId(channel);
    if (key !== "" && keys.includes(key)) return key;
    const wanted = normaliseText(name);
    const f =
      wanted &&
      (first((k) => norm(k) === wanted && agrees(k)) ??
        first((k) => norm(k) !== "" && overlaps(norm(k), wanted) && agrees(k)));
    if (f) return f;
    const tokens = sharedTokens(name);
    const needed = Math.max(1, Math.floor(0.67 * tokens.length));
    const g =
      tokens.length && first((k) => tokens.filter((t) => k.toLowerCase().includes(t)).length >= needed && agrees(k));
    if (g) return g;
    const words = runs(name.toLowerCase()).filter((w) => w.length > 2);
    const half = Math.ceil(words.length / 2);
    const h =
      words.length &&
      first((k) => words.filter((w) => runs(k.toLowerCase()).some((r) => overlaps(w, r))).length >= half && agrees(k));
    if (h) return h;
    const forms = [id, `stream_${id}`, `channel_${id}`, id.padStart(4, "0"), id.replace(/^0+/, "")];
    return (id && first((k) => k !== "" && forms.some((f) => f !== "" && overlaps(k.toLowerCase(), f)))) || null;
  }

  // Words that overlap one another, in several cases and joints, so that many keys compete.
  const WORDS = ["sky", "Sky", "sports", "sport", "one", "1", "news", "HD", "uk", "bbc", "s1", "0012", "ONE", "é中"];
  let seed = 7;
  const random = (n: number) => ((seed = (seed * 1103515245 + 12345) % 2147483648) >> 8) % n;
  const phrase = () =>
    Array.from({ length: 1 + random(3) }, () => WORDS[random(WORDS.length)]).join([" ", ".", "-", ""][random(4)]);

  it("find the key that reading every key finds, for many channels against many guides", () => {
    vi.spyOn(console, "log").mockImplementation(() => {});
    for (let round = 0; round < 40; round++) {
      const guide = Object.fromEntries(Array.from({ length: 30 }, phrase).map((k) => [k, [k]]));
      // The map's order: number-like keys come first.
      const keys = Object.keys(guide);
      for (let c = 0; c < 40; c++) {
        const channel: MatchableChannel = {
          name: phrase(),
          stream_id: random(3) === 0 ? undefined : random(20),
          epg_channel_id: random(4) === 0 ? phrase() : undefined,
        };
        expect(matchGuideChannel(channel, guide, "view")?.key ?? null, JSON.stringify({ channel, keys })).toBe(
          byDefinition(channel, keys),
        );
      }
    }
  });
});
