import { describe, expect, it } from "vitest";
import { channelRowHeight } from "./row-height";
import { filterCategories } from "./category-filter";
import { isSeparatorName } from "../data/m3u/separator";
import { m3uCategories, m3uChannels } from "./m3u-channels";
import { channelStreamAddress, hlsFormOf, isDemuxerFailure, liveStreamFormat } from "./stream-address";
import { autoSelectCategory, miniGuideWindow, nextChannel } from "./selection-rules";
import { categoriesFromChannels, streamsOfCategory, xtreamStreamToChannel } from "./xtream-channels";
import { currentProgramme, isReadableDescription, nowAndNext } from "./programme-rules";
import { channelKeyOf, type LiveChannel } from "./live-channel";

describe("channel row height", () => {
  it.each([
    [200, 400, false, true, 306],
    [200, 400, true, true, 200],
    [10, 400, false, true, 72],
    [10, 400, true, true, 56],
    [0, 400, false, true, 72],
    [60, 800, false, false, 86], // 53 characters a line: two lines
    [120, 200, false, false, 12 * 22 + 42], // narrow lists still fit 10 characters a line
  ])("%i characters in %i px (compact %s, numbers %s) -> %i", (length, width, compact, showNumbers, height) => {
    expect(channelRowHeight("x".repeat(length), { listWidth: width, compact, showNumbers })).toBe(height);
  });
});

describe("category filtering", () => {
  const categories = [
    { id: "1", name: "News" },
    { id: "2", name: "Sports" },
    { id: "3", name: "Adult" },
    { id: "4", name: "Kids" },
  ];
  const rules = {
    hiddenCategories: [] as string[],
    lockedCategories: ["3"],
    parentalLocked: false,
    autoLoadNames: [] as string[],
  };

  it.each([
    ["hidden by id", { hiddenCategories: ["2"] }, ["1", "3", "4"]],
    ["hidden by name", { hiddenCategories: ["Sports"] }, ["1", "3", "4"]],
    ["locked while the lock is on", { parentalLocked: true }, ["1", "2", "4"]],
    ["locked but unlocked", {}, ["1", "2", "3", "4"]],
    ["guide names keep only those", { autoLoadNames: ["Kids", "News"] }, ["1", "4"]],
    ["guide names the source lacks keep all", { autoLoadNames: ["Movies"] }, ["1", "2", "3", "4"]],
    [
      "guide names only of hidden ones keep the visible",
      { hiddenCategories: ["1"], autoLoadNames: ["News"] },
      ["2", "3", "4"],
    ],
  ])("%s", (_name, change, ids) => {
    expect(filterCategories(categories, { ...rules, ...change }).map((c) => c.id)).toEqual(ids);
  });
});

describe("M3U channels", () => {
  it.each([
    ["### SPORTS ###", true],
    ["###News", true],
    ["News ###", true],
    ["  ### padded", true],
    ["C# ## News", false],
    ["BBC One", false],
  ])("%s is a separator: %s", (name, separator) => {
    expect(isSeparatorName(name)).toBe(separator);
  });

  it("drops separators, hidden channels, hidden and locked groups; reads guide ids", () => {
    const entries = [
      { id: "1", name: "### UK ###", url: "http://x/sep", group: "UK" },
      { id: "2", name: "BBC One", tvgId: "bbc1.uk", tvgLogo: "http://l/bbc.png", url: "http://x/1.ts", group: "UK" },
      { id: "3", name: "Dummy", tvgId: "dummy-3", url: "http://x/3.ts", group: "UK" },
      { id: "4", name: "Hidden", url: "http://x/4.ts", group: "UK" },
      { id: "5", name: "Late Night", url: "http://x/5.ts", group: "Adult" },
      { id: "6", name: "Loose", url: "http://x/6.ts" },
      { id: "7", name: "Cartoons", url: "http://x/7.ts", group: "Kids" },
    ];
    const channels = m3uChannels(entries, {
      hiddenCategories: ["Kids"],
      hiddenChannels: ["4"],
      lockedCategories: ["Adult"],
      parentalLocked: true,
    });
    expect(channels.map((c) => c.id)).toEqual(["2", "3", "6"]);
    expect(channels[0]).toMatchObject({
      epgId: "bbc1.uk",
      epg_channel_id: "bbc1.uk",
      logo: "http://l/bbc.png",
      group: "UK",
    });
    expect(channels[1].epgId).toBe("Dummy");
    expect(channels[2].group).toBe("all");
    expect(m3uCategories(["UK", "Adult"]).map((c) => c.id)).toEqual(["all", "UK", "Adult"]);
  });
});

describe("stream address of a channel", () => {
  const build = (id: string | number, format: string) => `http://srv/live/u/p/${id}.${format}`;
  it.each([
    ["http://my-iptv-host.net:8080", "m3u8"],
    ["http://IPTV.example", "m3u8"],
    ["http://panel.example:8080", "ts"],
    [undefined, "ts"],
  ])("server %s plays as %s", (server, format) => {
    expect(liveStreamFormat(server)).toBe(format);
    expect(channelStreamAddress({ id: "7", name: "x", group: "g", streamId: 7 }, { server, build })).toBe(
      `http://srv/live/u/p/7.${format}`,
    );
  });

  it("uses a configured provider host and a channel's own address first", () => {
    expect(liveStreamFormat("http://fast.cdn.tv", ["cdn.tv"])).toBe("m3u8");
    expect(
      channelStreamAddress({ id: "1", name: "x", group: "g", url: "http://m3u/1.ts", streamId: 1 }, { build }),
    ).toBe("http://m3u/1.ts");
  });

  it.each([
    ["http://h/live/u/p/1.ts", "http://h/live/u/p/1.m3u8"],
    ["http://h/1.ts?token=a.ts", "http://h/1.m3u8?token=a.ts"],
    ["http://h/1.ts#x", "http://h/1.m3u8#x"],
    ["http://h/tsx/1", "http://h/tsx/1"],
  ])("HLS form of %s", (address, hls) => {
    expect(hlsFormOf(address)).toBe(hls);
  });

  it("recognises demuxer failures", () => {
    expect(isDemuxerFailure("Failed to start MPV: invalid sync_byte")).toBe(true);
    expect(isDemuxerFailure("TSDemuxer error")).toBe(true);
    expect(isDemuxerFailure("MPV not found")).toBe(false);
  });
});

describe("selection", () => {
  const cats = [
    { id: "10", name: "A" },
    { id: "11", name: "B" },
  ];
  it.each([
    [cats, null, false, "10"],
    [cats, null, true, "favorites"],
    [cats, "favorites", false, "favorites"],
    [cats, "11", true, "11"],
    [cats, "99", false, "10"],
    [[], "11", true, null],
  ])("categories %o, selected %s, favourites %s -> %s", (categories, selected, favs, expected) => {
    expect(autoSelectCategory(categories, selected, favs)).toBe(expected);
  });

  const list = ["a", "b", "c"].map((id) => ({ id, name: id, group: "g" }) as LiveChannel);
  it("tries the next channel, the first after the last, never the same", () => {
    expect(nextChannel(list, list[0])?.id).toBe("b");
    expect(nextChannel(list, list[2])?.id).toBe("a");
    expect(nextChannel([list[0]], list[0])).toBeNull();
    expect(nextChannel(list, null)?.id).toBe("a");
  });

  it("gives the mini guide 25 channels either side", () => {
    const many = Array.from({ length: 100 }, (_, i) => ({ id: String(i), name: "", group: "g" }) as LiveChannel);
    expect(miniGuideWindow(many, many[50]).map((c) => c.id)).toEqual(many.slice(25, 76).map((c) => c.id));
    expect(miniGuideWindow(many, many[3])).toHaveLength(29);
    expect(miniGuideWindow(many, null)).toHaveLength(50);
  });
});

describe("Xtream channels", () => {
  it("keeps a category's streams, or all when the panel names no other category", () => {
    const mixed = [
      { stream_id: 1, category_id: "5" },
      { stream_id: 2, category_id: 6 },
    ];
    expect(streamsOfCategory(mixed, "6").map((s) => s.stream_id)).toEqual([2]);
    expect(streamsOfCategory(mixed, "7")).toEqual([]);
    const untagged = [{ stream_id: 1 }, { stream_id: 2, category_id: null }];
    expect(streamsOfCategory(untagged, "7")).toHaveLength(2);
  });

  it("derives categories from cached channels in order of first appearance", () => {
    const channels = [
      { category_id: 2, category_name: "Sports" },
      { category_id: "", category_name: "None" },
      { category_id: 1, group: "News" },
      { category_id: 2, category_name: "Sports" },
      { category_id: 3 },
    ];
    expect(categoriesFromChannels(channels)).toEqual([
      { id: "2", name: "Sports" },
      { id: "1", name: "News" },
      { id: "3", name: "Uncategorized" },
    ]);
  });

  it("turns a stream into an entry keyed for the guide", () => {
    const entry = xtreamStreamToChannel(
      { stream_id: 42, name: "CNN", stream_icon: "http://l/cnn.png", epg_channel_id: "cnn.us", category_id: 1 },
      "News",
    );
    expect(entry).toMatchObject({
      id: "42",
      streamId: 42,
      group: "News",
      category_name: "News",
      category_id: "1",
      epgId: "cnn.us",
    });
    expect(channelKeyOf(entry as unknown as Record<string, unknown>)).toBe("cnn.us");
    expect(channelKeyOf({ epg_channel_id: "", name: "", streamId: 9 })).toBe("9");
  });
});

describe("programmes", () => {
  const at = (h: number) => Date.UTC(2026, 0, 1, h);
  const list = [
    { title: "Late", start: at(12), end: at(13) },
    { title: "Now", start: at(10), end: at(11) },
    { title: "Next", start: at(11), end: at(12) },
  ];
  it("finds what runs now and what comes next", () => {
    expect(currentProgramme(list, at(10) + 1)?.title).toBe("Now");
    expect(currentProgramme(list, at(9))).toBeNull();
    const [now, next] = nowAndNext(list, at(10) + 1);
    expect([now.title, next.title]).toEqual(["Now", "Next"]);
    expect(now.start_timestamp).toBe(String(at(10) / 1000));
    expect(nowAndNext(list, at(9)).map((p) => p.title)).toEqual(["Now"]);
  });

  it.each([
    ["A talk show about news", true],
    ["N/A", false],
    ["HD", false],
    ["1080 60", false],
    [undefined, false],
  ])("description %s is shown: %s", (text, shown) => {
    expect(isReadableDescription(text)).toBe(shown);
  });
});
