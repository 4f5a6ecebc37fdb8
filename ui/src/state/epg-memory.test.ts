import { describe, expect, it } from "vitest";
import { createEpgMemory, type CategoryEntry } from "./epg-memory";

const entry = (category: string, cachedAt: number, keys: string[]): CategoryEntry => ({
  category,
  channelIds: keys,
  programs: Object.fromEntries(keys.map((k) => [k, [{ title: k, start: 0, end: 1 }]])),
  cachedAt,
  isStale: false,
});

describe("EPG memory store", () => {
  it.each([
    [6 * 3_600_000 - 60_000, false],
    [6 * 3_600_000, false],
    [6 * 3_600_000 + 1, true],
  ])("an entry %i ms old is stale: %s", (age, stale) => {
    let now = 1_000_000_000;
    const store = createEpgMemory(() => now).getState();
    store.setCategoryCache("News", entry("News", now, ["a"]));
    now += age;
    expect(store.isCategoryStale("News")).toBe(stale);
    expect(store.isCategoryStale("Sport")).toBe(true);
  });

  it("keeps entries per category and answers from the active one", () => {
    const memory = createEpgMemory(() => 42);
    const s = () => memory.getState();
    s().setCategoryCache("News", entry("News", 1, ["a", "b"]));
    s().setCategoryCache("Empty", entry("Empty", 1, []));
    expect(s().lastRefreshTime).toBe(42);
    expect([s().isCategoryCached("News"), s().isCategoryCached("Empty"), s().isCategoryCached("None")]).toEqual([
      true,
      false,
      false,
    ]);
    expect(s().getCachedPrograms("a")).toBeNull();
    s().setActiveCategory("News");
    expect(s().getCachedPrograms("a")).toEqual([{ title: "a", start: 0, end: 1 }]);
    expect(s().getTotalCachedChannels()).toBe(2);
    s().clearCategory("News");
    expect(s().getCategoryCache("News")).toBeNull();
    s().clearAllCache();
    expect([s().categoryCache.size, s().lastRefreshTime]).toEqual([0, 0]);
  });
});
