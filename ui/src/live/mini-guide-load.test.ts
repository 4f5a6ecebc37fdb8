import { describe, expect, it, vi } from "vitest";
import type { CategoryEntry } from "../state/epg-memory";
import { loadMiniGuide, readGuideFiles, type MiniGuideSources, type ProgrammeMap } from "./mini-guide-load";

const p = (title: string) => ({ title, start: "2026-03-15T10:00:00Z", end: "2026-03-15T11:00:00Z" });
const channels = [
  { id: "1", name: "BBC One HD", epgId: "bbc1.uk", stream_id: 101, category_name: "UK" },
  { id: "2", name: "Film Four", epgId: "", stream_id: 102, category_name: "UK" },
];

/** A stored guide as the store answers it: its keys, then the lists asked for. */
function storedGuide(stored: ProgrammeMap) {
  const asked: string[][] = [];
  return {
    asked,
    readKeys: async () => Object.keys(stored),
    readLists: async (keys: readonly string[]) => {
      asked.push([...keys]);
      return Object.fromEntries(keys.filter((k) => k in stored).map((k) => [k, stored[k]]));
    },
  };
}

function sources(over: Partial<MiniGuideSources> = {}) {
  const remembered: [string, CategoryEntry][] = [];
  const statuses: string[] = [];
  const s: MiniGuideSources = {
    cached: () => null,
    remember: (category, entry) => remembered.push([category, entry]),
    readKeys: vi.fn(async () => []),
    readLists: vi.fn(async () => ({})),
    status: (text) => statuses.push(text),
    now: () => 5,
    ...over,
  };
  return { s, remembered, statuses };
}

describe("loading the mini guide", () => {
  it("takes the category's programmes from the memory store first", async () => {
    const programs = { "bbc1.uk": [p("News")] };
    const { s } = sources({
      cached: (c) =>
        c === "UK" ? { category: "UK", channelIds: ["bbc1.uk"], programs, cachedAt: 0, isStale: false } : null,
    });
    expect(await loadMiniGuide(channels, s)).toEqual({ from: "memory", programmes: programs });
    expect(s.readKeys).not.toHaveBeenCalled();
  });

  it("matches the stored guide, a user's choice first, and remembers it for the category", async () => {
    const stored: ProgrammeMap = { "bbc1.uk": [p("News")], "film4.uk": [p("Film")], "Film Four": [p("Wrong")] };
    const guide = storedGuide(stored);
    const { s, remembered } = sources({ ...guide, manual: { "Film Four": "film4.uk" } });
    const load = await loadMiniGuide(channels, s);
    expect(load.from).toBe("guide");
    expect(load.programmes).toEqual({ "bbc1.uk": [p("News")], "Film Four": [p("Film")] });
    // Only the matched channels' programmes are read, never the whole guide.
    expect(guide.asked).toEqual([["bbc1.uk", "film4.uk"]]);
    expect(remembered).toEqual([
      [
        "UK",
        {
          category: "UK",
          channelIds: ["bbc1.uk", "Film Four"],
          programs: load.programmes,
          cachedAt: 5,
          isStale: false,
        },
      ],
    ]);
  });

  it("fetches guide files only when the store has nothing, and matches them loosely", async () => {
    const fetchGuide = vi.fn(async (address: string): Promise<ProgrammeMap> =>
      address === "http://a/epg.xml" ? { "BBC ONE": [p("News")] } : { "film-four": [p("Film")] },
    );
    const { s, statuses } = sources({
      fetchGuide,
      addresses: { epgUrl: "http://a/epg.xml", additionalEpgUrls: ["http://b/more.xml"], days: 2 },
    });
    const load = await loadMiniGuide(channels, s);
    expect(load).toEqual({ from: "files", programmes: { "bbc1.uk": [p("News")], "Film Four": [p("Film")] } });
    expect(fetchGuide.mock.calls).toEqual([
      ["http://a/epg.xml", 2],
      ["http://b/more.xml", 2],
    ]);
    expect(statuses).toEqual(["Loading EPG...", "Parsing..."]);
  });

  it("moves fetched programmes by the source's guide time shift", async () => {
    const { s } = sources({
      fetchGuide: async () => ({ "BBC One HD": [p("News")] }),
      addresses: { epgUrl: "http://a/epg.xml", days: 3 },
      shiftHours: -2,
    });
    const load = await loadMiniGuide(channels, s);
    expect(load.programmes["bbc1.uk"][0]).toMatchObject({
      start: Date.parse("2026-03-15T08:00:00Z"),
      end: Date.parse("2026-03-15T09:00:00Z"),
    });
  });

  it("without a fetcher stops after the stored guide", async () => {
    const { s, statuses } = sources({ addresses: { epgUrl: "http://a/epg.xml", days: 3 } });
    expect(await loadMiniGuide(channels, s)).toEqual({ from: "none", programmes: {} });
    expect(statuses).toEqual([]);
  });
});

describe("reading guide files", () => {
  it("lets later files win, passes over failures, and asks the provider only when nothing came", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    vi.spyOn(console, "log").mockImplementation(() => {});
    const answers: Record<string, ProgrammeMap | Error> = {
      primary: { x: [p("first")], y: [p("kept")] },
      broken: new Error("timed out"),
      later: { x: [p("second")] },
      provider: { z: [p("provider")] },
    };
    const fetchGuide = vi.fn(async (address: string) => {
      const answer = answers[address];
      if (answer instanceof Error) throw answer;
      return answer;
    });
    const merged = await readGuideFiles(fetchGuide, {
      epgUrl: "primary",
      additionalEpgUrls: ["broken", "later"],
      providerUrl: "provider",
      days: 3,
    });
    expect(merged).toEqual({ x: [p("second")], y: [p("kept")] });
    expect(console.error).toHaveBeenCalledWith("[MiniGuide] Additional EPG failed:", answers.broken);

    const fallback = await readGuideFiles(fetchGuide, { epgUrl: "broken", providerUrl: "provider", days: 3 });
    expect(fallback).toEqual({ z: [p("provider")] });
    expect(console.error).toHaveBeenCalledWith("[MiniGuide] Primary EPG failed:", answers.broken);
  });
});
