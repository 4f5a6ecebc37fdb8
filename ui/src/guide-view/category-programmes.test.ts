import { describe, expect, it, vi } from "vitest";
import { loadCategoryProgrammes, MatchMemo, readInBatches, type CategoryLoadDeps } from "./category-programmes";

const news = [
  { name: "News One", stream_id: 1, epg_channel_id: "news1.uk" },
  { name: "Weather", stream_id: 2 },
];
const kids = [{ name: "Kids", stream_id: 3 }];
const show = (title: string) => [{ title, start: "2025-03-03T10:00:00.000Z", end: "2025-03-03T11:00:00.000Z" }];
const guide: Record<string, ReturnType<typeof show>> = {
  "news1.uk": show("Headlines"),
  "kids hd": show("Cartoons"),
  "sport.uk": show("Match"),
};

function setup(overrides: Partial<CategoryLoadDeps> = {}) {
  const memo = new MatchMemo();
  memo.claim("p1", "2025-03-01T00:00:00.000Z");
  const readGuide = vi.fn(async () => Object.keys(guide).map((key) => ({ key, count: 1 })));
  const readLists = vi.fn(async (keys: readonly string[]) => Object.fromEntries(keys.map((k) => [k, guide[k]])));
  return {
    memo,
    readGuide,
    readLists,
    deps: { memo, cached: () => null, readKeys: readGuide, readLists, ...overrides },
  };
}

describe("loading a category's programmes", () => {
  it("matches once, then uses the match memo until the next guide download", async () => {
    const { memo, readGuide, deps } = setup();
    const first = await loadCategoryProgrammes("News", news, deps);
    expect(first).toEqual({ from: "guide", programmes: { "news1.uk": guide["news1.uk"] } });
    expect(await loadCategoryProgrammes("News", news, deps)).toEqual({ ...first, from: "memo" });
    // Another category is matched against the guide already read.
    expect((await loadCategoryProgrammes("Kids", kids, deps)).programmes).toEqual({ Kids: guide["kids hd"] });
    expect(readGuide).toHaveBeenCalledTimes(1);

    memo.claim("p1", "2025-03-01T00:00:00.000Z");
    expect((await loadCategoryProgrammes("News", news, deps)).from).toBe("memo");
    memo.claim("p1", "2025-03-02T00:00:00.000Z");
    expect((await loadCategoryProgrammes("News", news, deps)).from).toBe("guide");
    memo.claim("p2", "2025-03-02T00:00:00.000Z");
    expect((await loadCategoryProgrammes("News", news, deps)).from).toBe("guide");
    expect(readGuide).toHaveBeenCalledTimes(3);
  });

  it("takes the EPG memory store's entry first, without reading the guide", async () => {
    const held = { "news1.uk": show("From memory") };
    const { readGuide, deps } = setup({ cached: (category) => (category === "News" ? held : null) });
    expect(await loadCategoryProgrammes("News", news, deps)).toEqual({ from: "memory", programmes: held });
    expect(readGuide).not.toHaveBeenCalled();
  });

  it("reports a matching that passes the limit, and remembers nothing of it", async () => {
    const { memo, deps } = setup({ readKeys: () => new Promise(() => {}), limitMs: 20 });
    expect(await loadCategoryProgrammes("News", news, deps)).toEqual({ from: "timeout", programmes: {} });
    expect(memo.lookup(["news1.uk"])).toBeNull();
  });

  it("reads the programmes of the matched guide channels only", async () => {
    const { readLists, deps } = setup();
    await loadCategoryProgrammes("News", news, deps);
    expect(readLists.mock.calls.flat()).toEqual([["news1.uk"]]);
  });

  it("shows the programmes of each batch as it is read", async () => {
    const shown: string[][] = [];
    const many = Array.from({ length: 3 }, (_, i) => ({ name: `C${i}`, stream_id: i, epg_channel_id: `c${i}.tv` }));
    const lists = Object.fromEntries(many.map((c) => [c.epg_channel_id, show(c.name)]));
    const { deps } = setup({
      readKeys: async () => many.map((c) => ({ key: c.epg_channel_id, count: 1500 })),
      readLists: async (keys) => Object.fromEntries(keys.map((k) => [k, lists[k]])),
      partly: (found) => shown.push(Object.keys(found)),
    });
    await loadCategoryProgrammes("Many", many, deps);
    expect(shown).toEqual([["c0.tv"], ["c0.tv", "c1.tv"], ["c0.tv", "c1.tv", "c2.tv"]]);
  });

  it("matches again a channel whose programmes could not be read", async () => {
    const { memo, deps } = setup({ readLists: async () => ({}) });
    expect(await loadCategoryProgrammes("News", news, deps)).toEqual({ from: "guide", programmes: { "news1.uk": [] } });
    // Weather matched nothing: that is remembered; News One's list is not.
    expect(memo.lookup(["Weather"])).toEqual({});
    expect(memo.lookup(["news1.uk"])).toBeNull();
  });
});

describe("reading lists in batches", () => {
  it.each<[string, [string, number][], string[][]]>([
    [
      "small lists share a call",
      [
        ["a", 10],
        ["b", 20],
        ["c", 30],
      ],
      [["a", "b", "c"]],
    ],
    [
      "a batch ends before it passes 2,000 programmes",
      [
        ["a", 1500],
        ["b", 600],
        ["c", 10],
      ],
      [["a"], ["b", "c"]],
    ],
    [
      "a list larger than a batch is read alone",
      [
        ["a", 5000],
        ["b", 1],
      ],
      [["a"], ["b"]],
    ],
    ["nothing to read, no call", [], []],
  ])("%s", async (_, lists, calls) => {
    const read = vi.fn(async (keys: readonly string[]) => Object.fromEntries(keys.map((k) => [k, []])));
    const found = await readInBatches(
      lists.map(([k]) => k),
      new Map(lists),
      read,
    );
    expect(read.mock.calls.map(([keys]) => keys)).toEqual(calls);
    expect(Object.keys(found)).toEqual(lists.map(([k]) => k));
  });
});
