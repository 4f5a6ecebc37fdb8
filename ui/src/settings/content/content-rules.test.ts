import { describe, expect, it } from "vitest";
import type { ChannelRecord } from "../../state/types";
import {
  duplicateKey,
  duplicatesToHide,
  findDuplicates,
  providerCategories,
  shownCategories,
  storeCategories,
  visibleCount,
} from "./content-rules";

describe("duplicate key", () => {
  it.each([
    ["BBC One HD", "bbc one"],
    ["bbc one", "bbc one"],
    ["BBC ONE FHD", "bbc one"],
    ["BBC One 4K", "bbc one"],
    ["  BBC   One (SD) ", "bbc one"],
    ["Sky Sports HEVC", "sky sports"],
    ["Sky Sports H.265", "sky sports"],
    ["Sky-Sports!", "skysports"],
    ["HDTV", "hdtv"], // a quality word inside a word stays
    ["Shadow", "shadow"],
    ["Télé Ñ", "télé ñ"], // letters beyond ASCII are kept
    ["HD", ""],
    ["A HD", "a"],
    ["channel_1", "channel_1"],
  ])("%s -> %s", (name, key) => {
    expect(duplicateKey(name)).toBe(key);
  });
});

describe("duplicate sets", () => {
  const ch = (id: number, name: string) => ({ stream_id: id, name }) as ChannelRecord;

  it("groups by key, keeps the first of each set and skips keys under 2 characters", () => {
    const channels = [
      ch(1, "BBC One HD"),
      ch(2, "CNN"),
      ch(3, "BBC One"),
      ch(4, "A"),
      ch(5, "a HD"),
      ch(6, "bbc one 4k"),
      ch(7, "CNN!"),
      ch(8, "Unique"),
    ];
    const sets = findDuplicates(channels);
    expect(sets.map((s) => [s.name, s.channels.length])).toEqual([
      ["BBC One HD", 3],
      ["CNN", 2],
    ]);
    expect(duplicatesToHide(sets)).toEqual(["3", "6", "7"]);
    expect(findDuplicates([ch(1, "One"), ch(2, "Two")])).toEqual([]);
  });
});

describe("content manager categories", () => {
  it("lists a provider's categories in its order, ids as text", () => {
    expect(providerCategories([{ category_id: 20, category_name: "News" }, { category_id: "3" }])).toEqual([
      { id: "20", name: "News" },
      { id: "3", name: "" },
    ]);
  });

  it.each([
    ["live", [{ group: "UK" }, { category_name: "Kids" }, {}, { group: "UK" }], ["General", "Kids", "UK"]],
    ["movies", [{ category_id: "Drama" }, { category_id: "Action" }, {}], ["Action", "Drama", "General"]],
    ["series", [{ category_id: 7 }, { category_id: 7 }], ["7"]],
  ] as const)("without a provider, %s lists the store's distinct values, sorted", (kind, items, ids) => {
    expect(storeCategories(kind, items).map((c) => c.id)).toEqual(ids);
  });

  const categories = [
    { id: "1", name: "News" },
    { id: "2", name: "Sports" },
    { id: "3", name: "" },
    { id: "4", name: "Kids" },
  ];
  it.each([
    ["all", "", ["1", "2", "3", "4"]],
    ["visible", "", ["1", "3"]],
    ["hidden", "", ["2", "4"]],
    ["all", "  SPO ", ["2"]],
    ["all", "3", ["3"]], // no name: the id is searched
    ["visible", "kids", []],
  ] as const)("filter %s with search %j", (filter, search, ids) => {
    const hidden = ["2", "Kids"]; // live categories are hidden by id or by name
    expect(shownCategories("live", categories, hidden, filter, search).map((c) => c.id)).toEqual(ids);
    expect(visibleCount(categories, hidden)).toBe(2);
  });

  it("hides movie and series categories by id only", () => {
    expect(shownCategories("movies", categories, ["Kids"], "hidden", "")).toEqual([]);
  });
});
