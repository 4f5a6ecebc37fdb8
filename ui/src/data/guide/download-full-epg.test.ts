// @vitest-environment-options { "url": "https://app.kestro.test/index.html" }
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { GUIDE_CACHE_PASSPHRASE } from "../../config/build-settings";
import { encryptText } from "../../lib/crypto/openssl-aes";
import { installFakeBridge, type CommandHandler, type FakeBridge } from "../../test/fake-bridge";
import { sqlHandlers, type SqlFiles } from "../../test/sql-bridge";
import type { ChannelRecord } from "../../state/types";
import { channelCache } from "../cache/channel-cache";
import {
  CANCELLED,
  NO_CACHED_CHANNELS,
  downloadFullEpg,
  guideChannelArgs,
  isGuideDownloadRunning,
  type DownloadProgress,
} from "./download-full-epg";
import { GUIDE_DB, guideStore } from "./guide-store";
import { normalizeChannelId } from "./programmes";

let bridge: FakeBridge;
let files: SqlFiles;
let progress: DownloadProgress[];

const ACCOUNT = { server: "http://panel.test", username: "user", password: "s3cret" };
const categories = Array.from({ length: 10 }, (_, i) => ({
  category_id: String(i + 1),
  category_name: `Cat ${i + 1}`,
}));
const streamsOf = (id: string) => [
  { stream_id: Number(id) * 10, name: `Ch ${id}`, epg_channel_id: `ch${id}.uk`, category_id: id },
  { stream_id: Number(id) * 10 + 1, name: `Plain ${id}`, epg_channel_id: "", category_id: Number(id) },
  { stream_id: 999, name: "Elsewhere", category_id: "other" }, // a panel that ignores the filter
];

const placed = {
  success: true,
  error: "",
  category: "",
  totalChannels: 3,
  successCount: 2,
  errorCount: 1,
  unplaced: ["Guide Only"],
  channelsWithoutGuide: ["Plain 1"],
  strategies: { "tvg-id": 2 },
};

async function install(extra: Record<string, CommandHandler>) {
  bridge?.restore();
  bridge = installFakeBridge({ ...(await sqlHandlers(files)), cancel_call: () => null, ...extra });
}

const guideCalls = () => bridge.calls.filter((c) => c.name === "download_guide").map((c) => c.args);

beforeEach(async () => {
  files = new Map();
  progress = [];
  vi.spyOn(console, "log").mockImplementation(() => {});
  vi.spyOn(console, "error").mockImplementation(() => {});
  await install({});
});
afterEach(() => {
  bridge.restore();
  vi.restoreAllMocks();
});

const run = (request: Partial<Parameters<typeof downloadFullEpg>[0]>) =>
  downloadFullEpg({ playlistId: "p1", onProgress: (p) => progress.push(p), ...request });

describe("the channels handed to the core", () => {
  it("carry the guide id the user chose in place of the channel's own", () => {
    const channels = [
      { name: "BBC One", epg_channel_id: "bbc1", stream_id: 1 },
      { name: "No Id", stream_id: 2 },
      { name: "Other", epg_channel_id: "other.uk", stream_id: 3 },
    ] as unknown as ChannelRecord[];
    const args = guideChannelArgs(channels, { bbc1: "bbcone.uk", "No Id": "noid.uk" });
    expect(args.map((a) => [a.key, a.epgChannelId])).toEqual([
      ["bbc1", "bbcone.uk"],
      ["No Id", "noid.uk"],
      ["other.uk", "other.uk"],
    ]);
  });
});

describe("full guide download", () => {
  it("loads only the visible categories one by one, hands their channels to the core and caches them", async () => {
    await install({
      get_live_categories: () => categories,
      get_live_streams: ({ categoryId }) => streamsOf(String(categoryId)),
      download_guide: () => placed,
    });
    const result = await run({ ...ACCOUNT, hiddenCategories: ["3", "Cat 7"] });

    const requested = bridge.calls.filter((c) => c.name === "get_live_streams").map((c) => c.args.categoryId);
    expect(requested).toEqual(["1", "2", "4", "5", "6", "8", "9", "10"]);
    expect(result).toMatchObject({
      success: true,
      categoriesProcessed: 8,
      totalChannels: 3,
      successCount: 2,
      errorCount: 1,
    });
    expect(result.channelsWithoutGuide).toEqual(["Plain 1"]);
    const cached = (await channelCache.loadChannels("p1"))!;
    expect(cached).toHaveLength(16);
    expect(cached.every((c) => c.category_name === `Cat ${c.category_id}`)).toBe(true);

    const [args] = guideCalls();
    expect(args).toMatchObject({
      playlistId: "p1",
      database: GUIDE_DB,
      passphrase: GUIDE_CACHE_PASSPHRASE,
      providerUrl: "http://panel.test/xmltv.php?username=user&password=s3cret",
      clearOldData: true,
    });
    expect(args.customUrl).toBeUndefined();
    expect((args.channels as unknown[]).slice(0, 2)).toEqual([
      { key: "ch1.uk", name: "Ch 1", epgChannelId: "ch1.uk", category: "Cat 1" },
      { key: "Plain 1", name: "Plain 1", epgChannelId: "", category: "Cat 1" },
    ]);

    const channelPhase = progress.filter((p) => p.phase === "channels");
    // The page's part of the whole download: up to 30 %.
    expect(channelPhase.map((p) => [p.percentage, p.message])).toEqual([
      [2, "Loading channel categories..."],
      [6, "Loading channels: Cat 1 (1/8)"],
      [9, "Loading channels: Cat 2 (2/8)"],
      [13, "Loading channels: Cat 4 (3/8)"],
      [16, "Loading channels: Cat 5 (4/8)"],
      [20, "Loading channels: Cat 6 (5/8)"],
      [23, "Loading channels: Cat 8 (6/8)"],
      [27, "Loading channels: Cat 9 (7/8)"],
      [30, "Loading channels: Cat 10 (8/8)"],
    ]);
    expect(progress.at(-1)).toMatchObject({
      phase: "complete",
      percentage: 100,
      message: "Complete! 2 channels loaded",
      errors: [{ category: "All Channels", channel: "Guide Only", error: "No matching channel in the playlist" }],
    });
    expect(progress.at(-2)).toMatchObject({ percentage: 99, message: "Updating channel cache..." });
  });

  it("asks the core for the custom, additional and provider addresses; it retries and falls back itself", async () => {
    await install({ get_live_categories: () => [], download_guide: () => placed });
    await run({
      ...ACCOUNT,
      epgUrl: "http://guides.test/empty.xml",
      additionalEpgUrls: ["http://guides.test/more.xml.gz"],
    });
    expect(guideCalls()[0]).toMatchObject({
      customUrl: "http://guides.test/empty.xml",
      additionalUrls: ["http://guides.test/more.xml.gz"],
      providerUrl: "http://panel.test/xmltv.php?username=user&password=s3cret",
    });
  });

  it("turns the core's progress into records of the whole download, never going back", async () => {
    await channelCache.saveChannels("p1", [
      { name: "BBC One", stream_id: 7, epg_channel_id: "bbc1.uk", category_name: "UK" },
    ]);
    await install({
      download_guide: () => {
        for (const [percentage, message, successCount] of [
          [10, "Downloading XMLTV EPG data...", 0],
          [5, "Downloading from custom EPG URL...", 0],
          [95, "Saving 1 channels to database...", 1],
        ] as const) {
          bridge.emit("guide_download_progress", {
            playlistId: "p1",
            phase: "epg",
            percentage,
            message,
            currentChannelName: "BBC One",
            totalChannels: 2,
            successCount,
            errorCount: 1,
          });
        }
        // Another source's download running at the same time.
        bridge.emit("guide_download_progress", {
          playlistId: "p2",
          phase: "epg",
          percentage: 40,
          message: "Saving EPG data: 25/90 channels",
          currentChannelName: "Elsewhere",
          totalChannels: 90,
          successCount: 25,
          errorCount: 0,
        });
        bridge.emit("guide_download_progress", {
          playlistId: "p1",
          phase: "complete",
          percentage: 100,
          message: "ignored",
        });
        return { ...placed, totalChannels: 2, successCount: 1 };
      },
    });
    const save = vi.spyOn(channelCache, "saveChannels");
    const result = await run({ epgUrl: "http://guides.test/uk.xml" });
    expect(result).toMatchObject({ success: true, categoriesProcessed: 0 });
    // The channels came from the cache: nothing to write back.
    expect(save).not.toHaveBeenCalled();
    expect(guideCalls()[0].providerUrl).toBeUndefined();
    expect(guideCalls()[0].channels).toEqual([
      { key: "bbc1.uk", name: "BBC One", epgChannelId: "bbc1.uk", category: "UK" },
    ]);
    expect(progress.map((p) => [p.phase, p.percentage, p.message])).toEqual([
      ["channels", 2, "Loading channels from cache..."],
      ["epg", 37, "Downloading XMLTV EPG data..."],
      ["epg", 37, "Downloading from custom EPG URL..."],
      ["epg", 97, "Saving 1 channels to database..."],
      ["complete", 100, "Complete! 1 channels loaded"],
    ]);
    expect(progress[3]).toMatchObject({
      currentCategory: "All Channels",
      categoryIndex: 1,
      totalCategories: 1,
      currentChannelName: "BBC One",
      totalChannels: 2,
      successCount: 1,
      errorCount: 1,
      errors: [],
    });
  });

  it.each([
    [
      "all sources failed",
      { success: false, category: "Download", error: "All EPG sources failed after retry: HTTP 404" },
      "Download",
    ],
    ["the store failed", { success: false, category: "Fatal", error: "database is locked" }, "Fatal"],
  ])("reports a failure when %s", async (_, answer, category) => {
    await channelCache.saveChannels("p1", [{ name: "A", stream_id: 1 }]);
    await install({ download_guide: () => ({ ...placed, ...answer }) });
    const result = await run({ epgUrl: "http://guides.test/x.xml" });
    expect(result).toMatchObject({ success: false, errors: [{ category, channel: "N/A", error: answer.error }] });
    expect(progress.at(-1)).toMatchObject({
      phase: "error",
      percentage: 0,
      message: `Download failed: ${answer.error}`,
    });
  });

  it("cancelled during category loading, fails without asking the core and keeps the old guide", async () => {
    await guideStore.loadChannelsEpg("p1", ["prime"]); // the tables
    const old = await encryptText("[]", GUIDE_CACHE_PASSPHRASE);
    files.get(GUIDE_DB)!.run(`INSERT INTO epg_channels VALUES ('p1_old', 'p1', 'old', 'Old', '', '${old}', 0, 1)`);
    const controller = new AbortController();
    await install({
      get_live_categories: () => categories,
      get_live_streams: ({ categoryId }) => {
        if (categoryId === "2") controller.abort();
        return streamsOf(String(categoryId));
      },
      download_guide: () => placed,
    });
    const result = await run({ ...ACCOUNT, signal: controller.signal });
    expect(result).toMatchObject({ success: false, categoriesProcessed: 2 });
    expect(result.errors.at(-1)).toEqual({ category: "Fatal", channel: "N/A", error: CANCELLED });
    expect(guideCalls()).toEqual([]);
    expect(Object.keys(await guideStore.loadAllPlaylistEpg("p1"))).toEqual(["old"]);
    expect(await channelCache.loadChannels("p1")).toBeNull();
  });

  it("cancelled while the core downloads, cancels the core's call", async () => {
    await channelCache.saveChannels("p1", [{ name: "A", stream_id: 1 }]);
    const controller = new AbortController();
    let runningMeanwhile = false;
    await install({
      download_guide: () => {
        runningMeanwhile = isGuideDownloadRunning();
        controller.abort();
        return new Promise(() => {});
      },
    });
    const result = await run({ epgUrl: "http://guides.test/x.xml", signal: controller.signal });
    expect(result.errors.at(-1)!.error).toBe(CANCELLED);
    // The automatic refresh waits while a download runs.
    expect([runningMeanwhile, isGuideDownloadRunning()]).toEqual([true, false]);
    const callId = bridge.calls.find((c) => c.name === "download_guide")!.callId;
    expect(bridge.calls.find((c) => c.name === "cancel_call")?.args).toEqual({ id: callId });
  });

  it.each([
    ["an M3U playlist without cached channels", "Fatal", NO_CACHED_CHANNELS, true],
    ["no guide store", "System", "SQLite disabled in dev mode", false],
  ])("fails for %s", async (_, category, error, inShell) => {
    if (!inShell) bridge.restore();
    const result = await run({ epgUrl: "http://guides.test/x.xml" });
    expect(result).toMatchObject({ success: false, errors: [{ category, channel: "N/A", error }] });
    expect(progress.at(-1)!.message).toBe(`Download failed: ${error}`);
  });
});

describe("the key a channel's guide is filed under", () => {
  // Live TV and the guide views read a channel's programmes by its channel key.
  it.each([
    ["a guide id", { name: "BBC One", stream_id: 7, epg_channel_id: "bbc1.uk" }, "bbc1.uk"],
    ["no guide id (most panels)", { name: "Sky News", stream_id: 8, epg_channel_id: "" }, "Sky News"],
    ["a null guide id", { name: "ITV", stream_id: 9, epg_channel_id: null }, "ITV"],
    ["neither guide id nor name", { name: "", stream_id: 10 }, "10"],
  ])("with %s, is the key the views read", (_, channel, key) => {
    const [arg] = guideChannelArgs([channel as ChannelRecord]);
    expect(arg.key).toBe(key);
    expect(arg.key).toBe(normalizeChannelId(channel));
  });
});
