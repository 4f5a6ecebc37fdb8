import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { DownloadResult } from "../../data/guide/download-full-epg";
import { createAppStore } from "../../state/app-store";
import type { Playlist } from "../../state/types";
import { SHOW_TOAST_EVENT } from "../toasts/toast";
import { CHECK_EVERY_MS, FIRST_CHECK_MS, checkAutoRefresh, pageIsPlaying, startGuideAutoRefresh } from "./auto-refresh";

const HOUR = 3_600_000;
const NOW = Date.parse("2026-12-01T12:00:00Z");
const xtream: Playlist = { id: "x", name: "Panel", type: "xtream", server: "http://p", username: "u", password: "pw" };
const base = { intervalHours: 24, playlist: xtream, running: false, watching: false, now: NOW };
const ago = (hours: number) => new Date(NOW - hours * HOUR).toISOString();

describe("automatic guide refresh: when", () => {
  it.each([
    [{ intervalHours: 0, playlist: { ...xtream, lastEpgRefresh: ago(48) } }, "off"],
    [{ running: true, playlist: { ...xtream, lastEpgRefresh: ago(48) } }, "busy"],
    [{ playlist: { id: "m", name: "M", type: "m3u", epgLastUpdated: ago(48) } }, "not-xtream"],
    [{ playlist: { ...xtream, password: "", epgLastUpdated: ago(48) } }, "not-xtream"],
    [{}, "never-downloaded"],
    [{ playlist: { ...xtream, lastEpgRefresh: ago(23) } }, "not-due"],
    [{ playlist: { ...xtream, epgLastUpdated: ago(1) } }, "run"], // by hand once, never automatically
    [{ playlist: { ...xtream, lastEpgRefresh: ago(25) } }, "run"],
    [{ playlist: { ...xtream, lastEpgRefresh: ago(25) }, watching: true }, "deferred"],
  ] as [Partial<typeof base>, string][])("%j → %s", (changes, outcome) =>
    expect(checkAutoRefresh({ ...base, ...changes })).toBe(outcome),
  );

  it.each([
    ['<video src="http://x/live.ts"></video>', true],
    ["<video></video>", true],
    ['<video src=""></video>', false],
    ["<div></div>", false],
  ])("%s plays: %s", (html, playing) => {
    document.body.innerHTML = html;
    expect(pageIsPlaying()).toBe(playing);
  });
});

describe("automatic guide refresh: runs", () => {
  let toasts: { id?: string; title: string }[];
  const onToast = (e: Event) => toasts.push((e as CustomEvent).detail);
  beforeEach(() => {
    vi.useFakeTimers();
    toasts = [];
    window.addEventListener(SHOW_TOAST_EVENT, onToast);
    vi.spyOn(console, "log").mockImplementation(() => {});
    vi.spyOn(console, "error").mockImplementation(() => {});
  });
  afterEach(() => {
    window.removeEventListener(SHOW_TOAST_EVENT, onToast);
    vi.useRealTimers();
    vi.restoreAllMocks();
  });

  const outcome = (success: boolean): DownloadResult => ({
    success,
    totalChannels: 0,
    successCount: 0,
    errorCount: 0,
    categoriesProcessed: 0,
    errors: success
      ? []
      : [{ category: "Download", channel: "N/A", error: "All EPG sources failed after retry: refused" }],
    duration: 0,
    channelsWithoutGuide: [],
  });

  function setUp(playlist: Playlist, download: () => Promise<DownloadResult>, playing = false) {
    const store = createAppStore({
      secrets: { set: async () => null, remove: async () => null },
      now: () => new Date(NOW),
      newId: () => "id",
    });
    store.setState({ playlists: [playlist], activePlaylistId: playlist.id });
    store.getState().updateSettings({ epgRefreshIntervalHours: 24 });
    const spy = vi.fn(download);
    const stop = startGuideAutoRefresh({ store, download: spy, videoPlaying: () => playing, now: () => new Date(NOW) });
    return { store, spy, stop };
  }

  it("does nothing for a source never downloaded by hand, and waits while a video plays", async () => {
    const never = setUp(xtream, async () => outcome(true));
    await vi.advanceTimersByTimeAsync(FIRST_CHECK_MS + CHECK_EVERY_MS);
    expect(never.spy).not.toHaveBeenCalled();
    never.stop();
    const watching = setUp({ ...xtream, epgLastUpdated: ago(1) }, async () => outcome(true), true);
    await vi.advanceTimersByTimeAsync(FIRST_CHECK_MS);
    expect(watching.spy).not.toHaveBeenCalled();
    watching.stop();
  });

  it("shows the failure, keeps the last refresh time, and tries again at the next check", async () => {
    let attempt = 0;
    const { store, spy, stop } = setUp({ ...xtream, epgLastUpdated: ago(30) }, async () => outcome(++attempt > 1));
    await vi.advanceTimersByTimeAsync(FIRST_CHECK_MS);
    expect(spy).toHaveBeenCalledWith(
      expect.objectContaining({ playlistId: "x", server: "http://p", username: "u", password: "pw" }),
    );
    expect(toasts.map((t) => t.title)).toEqual(["EPG Auto-Refresh", "EPG Update Failed"]);
    expect(store.getState().playlists[0].lastEpgRefresh).toBeUndefined();
    await vi.advanceTimersByTimeAsync(CHECK_EVERY_MS - FIRST_CHECK_MS);
    expect(spy).toHaveBeenCalledTimes(2);
    expect(toasts.at(-1)).toMatchObject({ id: "epg-auto-refresh-complete", title: "EPG Updated" });
    expect(store.getState().playlists[0].lastEpgRefresh).toBe(new Date(NOW).toISOString());
    stop();
  });

  it("stops once the interval is set to never, and starts again with an interval", async () => {
    const { store, spy, stop } = setUp({ ...xtream, epgLastUpdated: ago(30) }, async () => outcome(true));
    store.getState().updateSettings({ epgRefreshIntervalHours: 0 });
    await vi.advanceTimersByTimeAsync(FIRST_CHECK_MS + 10 * CHECK_EVERY_MS);
    expect(spy).not.toHaveBeenCalled();
    expect(vi.getTimerCount()).toBe(0);
    store.getState().updateSettings({ epgRefreshIntervalHours: 12 });
    await vi.advanceTimersByTimeAsync(FIRST_CHECK_MS);
    expect(spy).toHaveBeenCalledOnce();
    stop();
  });
});
