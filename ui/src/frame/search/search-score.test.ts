import { describe, expect, it } from "vitest";
import { rankMatches, scoreMatch, searchTerm } from "./search-score";

describe("search scoring", () => {
  it.each([
    ["", null],
    [" a ", null],
    ["  BBC ", "bbc"],
    ["ab", "ab"],
  ])("query %j searches for %j", (raw, term) => {
    expect(searchTerm(raw)).toBe(term);
  });

  it.each([
    ["BBC One", undefined, "bbc one", 3],
    ["BBC One HD", undefined, "bbc one", 2],
    ["The BBC One", undefined, "bbc one", 1],
    ["Sky News", "UK | News", "uk", 1],
    ["Sky News", undefined, "cnn", 0],
  ])("%s (group %s) against %s scores %i", (name, group, term, score) => {
    expect(scoreMatch(name, group, term)).toBe(score);
  });

  it("orders exact before prefix before contains, ties in list order, at most the limit", () => {
    const items = ["The News", "News 24", "Morning News", "news", "News HD", "Sports"];
    expect(rankMatches(items, "news", (n) => n)).toEqual(["news", "News 24", "News HD", "The News", "Morning News"]);
    const many = Array.from({ length: 30 }, (_, i) => `Channel ${i}`);
    expect(rankMatches(many, "channel", (n) => n)).toHaveLength(20);
    expect(rankMatches(many, "channel", (n) => n)[0]).toBe("Channel 0");
  });
});
