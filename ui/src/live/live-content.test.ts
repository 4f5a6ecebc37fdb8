import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import {
  loadM3UContent,
  loadXtreamCategories,
  loadXtreamChannels,
  forgetCachedChannels,
  type LiveContentDeps,
} from "./live-content";
import { liveViewCache, resetLiveViewCache } from "./live-view-cache";
import { playChannelExternally } from "./external-player";
import type { ChannelRecord, Playlist } from "../state/types";

const xtreamSource = {
  id: "p1",
  name: "Panel",
  type: "xtream",
  server: "http://panel",
  username: "u",
  password: "pw",
} as Playlist;
const m3uSource = {
  id: "p2",
  name: "List",
  type: "m3u",
  url: "http://lists/get.php?username=u&password=pw",
} as Playlist;
const noRules = {
  hiddenCategories: [],
  lockedCategories: [],
  parentalLocked: false,
  autoLoadNames: [],
  hiddenChannels: [],
};

function deps(overrides: Partial<LiveContentDeps> = {}) {
  const xtream = {
    getLiveCategories: vi.fn(async () => [
      { category_id: 1, category_name: "News" },
      { category_id: 2, category_name: "Sports" },
    ]),
    getLiveStreams: vi.fn(async () => [
      { stream_id: 10, name: "CNN", category_id: "1" },
      { stream_id: 11, name: "BBC", category_id: "1" },
    ]),
  };
  return {
    loadCachedChannels: vi.fn(async () => []),
    xtreamOf: vi.fn((_playlist: Playlist) => xtream),
    xtream,
    readM3USource: vi.fn(async () => Promise.reject(new Error("Failed to read the local playlist copy"))),
    loadM3UPlaylist: vi.fn(),
    ...overrides,
  };
}

describe("Live TV content", () => {
  beforeEach(() => {
    resetLiveViewCache(null);
    forgetCachedChannels();
    vi.spyOn(console, "log").mockImplementation(() => {});
    vi.spyOn(console, "warn").mockImplementation(() => {});
  });
  afterEach(() => vi.restoreAllMocks());

  it("asks the provider once, then serves the view cache", async () => {
    const d = deps();
    const store = { channels: [] as ChannelRecord[], setChannels: vi.fn() };
    const first = await loadXtreamCategories(xtreamSource, d, store);
    expect(first).toEqual([
      { id: "1", name: "News" },
      { id: "2", name: "Sports" },
    ]);
    expect(d.xtreamOf).toHaveBeenCalledWith(xtreamSource);
    const { channels, fromProvider } = await loadXtreamChannels(xtreamSource, "1", d, {
      ...noRules,
      hiddenChannels: ["11"],
    });
    expect(fromProvider).toBe(true);
    expect(channels.map((c) => [c.id, c.group])).toEqual([["10", "News"]]);
    await loadXtreamCategories(xtreamSource, d, store);
    await loadXtreamChannels(xtreamSource, "1", d, noRules);
    expect(d.xtream.getLiveCategories).toHaveBeenCalledTimes(1);
    expect(d.xtream.getLiveStreams).toHaveBeenCalledTimes(1);
    expect(liveViewCache.playlistId).toBe("p1");
  });

  it("builds categories and channels from the channel cache without the provider", async () => {
    const cached = [
      { stream_id: 5, name: "Sky", category_id: 7, category_name: "Movies" },
      { stream_id: 6, name: "ESPN", category_id: 8, category_name: "Sports" },
    ] as unknown as ChannelRecord[];
    const d = deps({ loadCachedChannels: vi.fn(async () => cached) });
    const store = { channels: [] as ChannelRecord[], setChannels: vi.fn() };
    expect(await loadXtreamCategories(xtreamSource, d, store)).toEqual([
      { id: "7", name: "Movies" },
      { id: "8", name: "Sports" },
    ]);
    expect(store.setChannels).toHaveBeenCalledWith(cached);
    const { channels } = await loadXtreamChannels(xtreamSource, "8", d, noRules);
    expect(channels.map((c) => c.name)).toEqual(["ESPN"]);
    expect(d.xtream.getLiveCategories).not.toHaveBeenCalled();
    expect(d.loadCachedChannels).toHaveBeenCalledTimes(1);
  });

  it("reads an M3U source from its local copy, else downloads it", async () => {
    const parsed = {
      channels: [
        { id: "1", name: "### NEWS ###", url: "http://x/0", group: "News" },
        { id: "2", name: "CNN", url: "http://x/1.ts", group: "News" },
        { id: "3", name: "Cartoons", url: "http://x/2.ts", group: "Kids" },
      ],
      groups: ["News", "Kids"],
    };
    const d = deps({ loadM3UPlaylist: vi.fn(async () => parsed) });
    const content = await loadM3UContent(m3uSource, d, { ...noRules, hiddenCategories: ["Kids"] });
    expect(d.loadM3UPlaylist).toHaveBeenCalledWith(m3uSource.id, m3uSource.url);
    expect(content.categories.map((c) => c.id)).toEqual(["all", "News"]);
    expect(content.channels.map((c) => c.name)).toEqual(["CNN"]);
    // The store keeps every channel: the content manager must still offer the hidden group.
    expect(content.all.map((c) => c.name)).toEqual(["CNN", "Cartoons"]);

    const local = deps({ readM3USource: vi.fn(async () => parsed) });
    await loadM3UContent(m3uSource, local, noRules);
    expect(local.loadM3UPlaylist).not.toHaveBeenCalled();
  });

  it("says what is wrong with an M3U source that cannot load", async () => {
    await expect(loadM3UContent({ ...m3uSource, url: "" }, deps(), noRules)).rejects.toThrow(
      "M3U playlist URL is missing",
    );
    const empty = deps({ loadM3UPlaylist: vi.fn(async () => ({ channels: [], groups: [] })) });
    await expect(loadM3UContent(m3uSource, empty, noRules)).rejects.toThrow("No channels found in M3U playlist");
  });
});

describe("external player hand-over of a channel", () => {
  beforeEach(() => vi.spyOn(console, "error").mockImplementation(() => {}));
  afterEach(() => vi.restoreAllMocks());

  it.each([
    ["starts at once", [null], ["a.ts"], false],
    ["retries a demuxer failure as HLS", ["invalid sync_byte", null], ["a.ts", "a.m3u8"], false],
    ["opens the system handler when the HLS retry fails", ["TSDemuxer", "still broken"], ["a.ts", "a.m3u8"], true],
    ["opens the system handler on other failures", ["Failed to start MPV: no such file"], ["a.ts"], true],
  ])("%s", async (_name, outcomes, tried, opened) => {
    const play = vi.fn(async (_options: Record<string, unknown>) => {
      const failure = outcomes.shift();
      if (failure) throw failure;
      return "MPV started";
    });
    const openAddress = vi.fn(async () => null);
    const http = { userAgent: "Box/2", referer: "http://portal.example/" };
    await playChannelExternally("a.ts", { title: "News", http }, "a.m3u8", { play, openAddress });
    expect(play.mock.calls.map(([args]) => args.url)).toEqual(tried);
    // Every launch, the HLS retry too, carries the channel's own headers.
    for (const [args] of play.mock.calls)
      expect(args).toEqual({ url: args.url, title: "News", preferredPlayer: "mpv", ...http });
    expect(openAddress).toHaveBeenCalledTimes(opened ? 1 : 0);
  });
});
