import { describe, expect, it } from "vitest";
import { ChannelMatcher, matchChannel } from "./channel-matcher";

describe("ChannelMatcher", () => {
  it.each([
    ["an exact stream id wins over a name", "BBC One HD", 12, ["bbc.one.uk", "0012"], "0012", "exact_stream_id", 100],
    ["the name key equal", "BBC One", null, ["cnn", "BBC.One"], "BBC.One", "exact_normalized", 95],
    ["one name inside the other", "ESPN", null, ["ESPN 2 HD"], "ESPN 2 HD", "substring_bidirectional", 87],
    [
      "the words in another order",
      "Sky Sports News",
      null,
      ["sky_news_sports"],
      "sky_news_sports",
      "token_matching",
      70,
    ],
    ["the same sound", "Discovery", null, ["Diskovery"], "Diskovery", "phonetic_matching", 65],
    ["a small misspelling", "Sky Sports", null, ["sky_sprots"], "sky_sprots", "levenshtein_matching", 60],
  ] as const)("%s", (_, name, id, candidates, channel, strategy, confidence) => {
    expect(matchChannel(name, id, candidates, { minConfidence: 40 })).toEqual({
      channel,
      strategy,
      confidence,
      matchKey: channel,
    });
  });

  it.each([
    // Near by name key, far by raw text (case and the underscore): 25 < 40.
    ["a levenshtein candidate below the minimum", "Sky Sports", ["SKY_SPROTS"]],
    ["nothing alike", "Sky Sports", ["CNN", "Al Jazeera"]],
    // An empty name key would be inside every key.
    ["a name without letters or digits", "***", ["bbc1", "", "cnn"]],
  ])("%s gives null", (_, name, candidates) => {
    expect(matchChannel(name, null, candidates, { minConfidence: 40 })).toBeNull();
  });

  it("tries only the first candidate a strategy finds, then the next strategy", () => {
    // Both overlap the name; the first scores 85, and below 90 the cascade moves
    // on without trying the second (which would score 93).
    const matcher = new ChannelMatcher(["sky sports news extra channel", "skysport"]);
    expect(matcher.match("Sky Sports", null, { minConfidence: 90 })).toBeNull();
    expect(matcher.match("Sky Sports", null)).toMatchObject({
      matchKey: "sky sports news extra channel",
      strategy: "substring_bidirectional",
    });
  });
});
