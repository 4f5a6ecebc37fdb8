// @vitest-environment-options { "url": "https://app.kestro.test/index.html" }
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { channelCache } from "../../data/cache/channel-cache";
import { CANCELLED, type DownloadResult } from "../../data/guide/download-full-epg";
import { createAppStore } from "../../state/app-store";
import type { Playlist } from "../../state/types";
import { installFakeBridge, type FakeBridge } from "../../test/fake-bridge";
import { sqlHandlers } from "../../test/sql-bridge";
import { guideUpdateProblem, runGuideUpdate, updateFailureText } from "./guide-update";

let bridge: FakeBridge;
beforeEach(async () => {
  bridge = installFakeBridge(await sqlHandlers());
  vi.spyOn(console, "log").mockImplementation(() => {});
});
afterEach(() => {
  bridge.restore();
  vi.restoreAllMocks();
});

const xtream: Playlist = { id: "x", name: "Panel", type: "xtream", server: "http://p", username: "u", password: "pw" };
const result = (changes: Partial<DownloadResult>): DownloadResult => ({
  success: true,
  totalChannels: 1,
  successCount: 1,
  errorCount: 0,
  categoriesProcessed: 0,
  errors: [],
  duration: 1,
  channelsWithoutGuide: [],
  ...changes,
});

describe("guide update", () => {
  it.each([
    [null, "No active playlist found. Please add a playlist first."],
    [
      { id: "m", name: "M", type: "m3u" },
      "Please add an EPG URL to this M3U playlist first (Edit Playlist → EPG URL).",
    ],
    [
      { id: "x", name: "X", type: "xtream", server: "http://p" },
      "Invalid playlist configuration. Please check your Xtream settings.",
    ],
    [{ id: "m", name: "M", type: "m3u", epgUrl: "http://g" }, null],
    [xtream, null],
  ] as [Playlist | null, string | null][])("refuses %j with %j", (playlist, problem) =>
    expect(guideUpdateProblem(playlist)).toBe(problem),
  );

  it("downloads with the source's addresses and hidden categories, then records the time and loads its channels", async () => {
    const store = createAppStore({
      secrets: { set: async () => null, remove: async () => null },
      now: () => new Date(0),
      newId: () => "id",
    });
    store.setState({
      playlists: [{ ...xtream, epgUrl: "http://g", additionalEpgUrls: ["http://h"] }],
      activePlaylistId: "x",
    });
    store.getState().toggleCategoryVisibility("x", "7");
    await channelCache.saveChannels("x", [{ name: "A", stream_id: 1 }]);
    const download = vi.fn(async () => result({}));
    const signal = new AbortController().signal;
    await runGuideUpdate(store.getState().playlists[0], {
      store,
      signal,
      onProgress: () => {},
      download,
      now: () => new Date("2026-12-01T10:00:00Z"),
    });
    expect(download).toHaveBeenCalledWith(
      expect.objectContaining({
        playlistId: "x",
        server: "http://p",
        username: "u",
        password: "pw",
        epgUrl: "http://g",
        additionalEpgUrls: ["http://h"],
        clearOldData: true,
        hiddenCategories: ["7"],
        signal,
      }),
    );
    expect(store.getState().playlists[0].epgLastUpdated).toBe("2026-12-01T10:00:00.000Z");
    expect(store.getState().channels).toEqual([{ name: "A", stream_id: 1 }]);
  });

  it("leaves the store's channels alone when another source became active meanwhile", async () => {
    const store = createAppStore({
      secrets: { set: async () => null, remove: async () => null },
      now: () => new Date(0),
      newId: () => "id",
    });
    store.setState({ playlists: [xtream], activePlaylistId: "x", channels: [{ name: "Other source", stream_id: 9 }] });
    await channelCache.saveChannels("x", [{ name: "A", stream_id: 1 }]);
    const download = vi.fn(async () => {
      store.setState({ activePlaylistId: "other" });
      return result({});
    });
    await runGuideUpdate(xtream, {
      store,
      signal: new AbortController().signal,
      onProgress: () => {},
      download,
      now: () => new Date("2026-12-02T08:30:00Z"),
    });
    expect(store.getState().channels).toEqual([{ name: "Other source", stream_id: 9 }]);
    expect(store.getState().playlists[0].epgLastUpdated).toBe("2026-12-02T08:30:00.000Z");
  });

  it("leaves a playlist file's channels as they are: the download does not change them", async () => {
    const store = createAppStore({
      secrets: { set: async () => null, remove: async () => null },
      now: () => new Date(0),
      newId: () => "id",
    });
    const m3u: Playlist = { id: "m", name: "M", type: "m3u", epgUrl: "http://g" };
    store.setState({ playlists: [m3u], activePlaylistId: "m", channels: [{ name: "Shown", stream_id: 1 }] });
    const load = vi.spyOn(channelCache, "loadChannels");
    await runGuideUpdate(m3u, {
      store,
      signal: new AbortController().signal,
      onProgress: () => {},
      download: vi.fn(async () => result({})),
    });
    expect(load).not.toHaveBeenCalled();
    expect(store.getState().channels).toEqual([{ name: "Shown", stream_id: 1 }]);
    expect(store.getState().playlists[0].epgLastUpdated).toBeDefined();
  });

  it.each([
    [result({}), null],
    [result({ success: false, errors: [{ category: "Fatal", channel: "N/A", error: CANCELLED }] }), null],
    [
      result({
        success: false,
        errors: [{ category: "Download", channel: "N/A", error: "All EPG sources failed after retry: HTTP 404" }],
      }),
      "EPG download failed: All EPG sources failed after retry: HTTP 404",
    ],
  ])("tells the user of a failure other than a cancellation (%#)", (outcome, text) =>
    expect(updateFailureText(outcome)).toBe(text),
  );
});
