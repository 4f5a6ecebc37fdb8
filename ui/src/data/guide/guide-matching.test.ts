import { describe, expect, it } from "vitest";
import { matchGuideChannel, matchGuideChannels, type MatchableChannel, type MatchVariant } from "./guide-matching";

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
    ["G: shared tokens", { name: "Fox Sports Racing HD" }, ["cnn", "foxsports-2"], "view", "foxsports-2", "G"],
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
