import { renderHook } from "@testing-library/react";
import { act } from "react";
import { describe, expect, it, vi } from "vitest";
import { appStore } from "../../state/app-store";
import { SHOW_TOAST_EVENT } from "../toasts/toast";
import { usePasswordSafetyWarning } from "./password-warning";
import type { Playlist } from "../../state/types";
import { bootstrapContent, type BootstrapDeps } from "./content-bootstrap";
import { reminderToast } from "./reminder-toast";
import { accountFields, isRefreshDue, refreshSource, type RefreshDeps } from "./source-refresh";

const NOW = Date.UTC(2026, 5, 1, 12, 0, 0);
const hoursAgo = (h: number) => new Date(NOW - h * 3_600_000).toISOString();

describe("source auto-refresh", () => {
  it.each([
    ["active, never refreshed", { id: "a" }, true],
    ["active, a whole interval ago", { id: "a", lastRefreshed: hoursAgo(24) }, true],
    ["active, less than an interval ago", { id: "a", lastRefreshed: hoursAgo(23.9) }, false],
    ["not active", { id: "b", lastRefreshed: hoursAgo(48) }, false],
  ])("%s", (_name, fields, due) => {
    expect(isRefreshDue({ name: "P", type: "m3u", ...fields } as Playlist, "a", 24, NOW)).toBe(due);
  });

  it("writes the account figures of an Xtream source", async () => {
    const deps: RefreshDeps = {
      authenticate: vi.fn(async () => ({
        user_info: { auth: 1, max_connections: "2", active_cons: "1", exp_date: "1798675200" },
        server_info: { timezone: "America/New_York" },
      })),
      loadM3UPlaylist: vi.fn(),
      updatePlaylist: vi.fn(),
      setChannels: vi.fn(),
      isActive: () => true,
      now: () => new Date(NOW),
    };
    await refreshSource({ id: "x", name: "X", type: "xtream", server: "http://s", username: "u", password: "p" }, deps);
    expect(deps.updatePlaylist).toHaveBeenCalledWith("x", {
      maxConnections: "2",
      activeConnections: "1",
      expiry: "2026-12-31",
      serverTimezone: "America/New_York",
      lastUpdated: new Date(NOW).toISOString(),
      lastRefreshed: new Date(NOW).toISOString(),
    });
    expect(accountFields({ user_info: { exp_date: null } }, new Date(NOW))).not.toHaveProperty("expiry");
  });

  it("replaces the channels of an M3U source, ids from the entries, guide ids unchanged; a failure changes nothing", async () => {
    const deps: RefreshDeps = {
      authenticate: vi.fn(),
      loadM3UPlaylist: vi.fn(async () => ({
        channels: [
          { id: "7", name: "A", url: "http://a", tvgId: "dummy-a", group: "News" },
          { id: "x", name: "B", url: "http://b" },
        ],
        groups: ["News"],
      })),
      updatePlaylist: vi.fn(),
      setChannels: vi.fn(),
      isActive: (id: string) => id === "m",
      now: () => new Date(NOW),
    };
    await refreshSource({ id: "m", name: "M", type: "m3u", url: "http://list" }, deps);
    expect(deps.setChannels).toHaveBeenCalledWith([
      expect.objectContaining({
        num: 1,
        stream_id: 7,
        epg_channel_id: "dummy-a",
        category_name: "News",
        direct_source: "http://a",
      }),
      expect.objectContaining({ num: 2, stream_id: 2, category_id: "General", stream_icon: "" }),
    ]);
    expect(deps.updatePlaylist).toHaveBeenCalledWith("m", expect.objectContaining({ channelCount: 2 }));

    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const failing = {
      ...deps,
      loadM3UPlaylist: vi.fn(async () => Promise.reject(new Error("offline"))),
      updatePlaylist: vi.fn(),
    };
    await refreshSource({ id: "m", name: "M", type: "m3u", url: "http://list" }, failing);
    expect(failing.updatePlaylist).not.toHaveBeenCalled();
    expect(error).toHaveBeenCalledWith("[Auto-Refresh] ❌ Failed to refresh playlist", "M", expect.any(Error));
    error.mockRestore();
  });

  it("leaves the store's channels alone when another source became active while the playlist loaded", async () => {
    let active = "m";
    const deps: RefreshDeps = {
      authenticate: vi.fn(),
      loadM3UPlaylist: vi.fn(async () => {
        active = "other"; // the user switches sources during the download
        return { channels: [{ id: "1", name: "A", url: "http://a" }], groups: [] };
      }),
      updatePlaylist: vi.fn(),
      setChannels: vi.fn(),
      isActive: (id: string) => id === active,
      now: () => new Date(NOW),
    };
    await refreshSource({ id: "m", name: "M", type: "m3u", url: "http://list" }, deps);
    expect(deps.setChannels).not.toHaveBeenCalled();
    expect(deps.updatePlaylist).toHaveBeenCalledWith("m", expect.objectContaining({ channelCount: 1 }));
  });
});

describe("content bootstrap", () => {
  function deps(cache: Partial<Record<"channels" | "movies" | "series", unknown[]>>, legacy: typeof cache = {}) {
    const d = {
      hasContent: () => false,
      isActive: vi.fn(() => true),
      channelCache: {
        loadChannels: async () => (cache.channels as never) ?? null,
        loadMovies: async () => (cache.movies as never) ?? [],
        loadSeries: async () => (cache.series as never) ?? null,
        saveChannels: vi.fn(async () => {}),
        saveMovies: vi.fn(async () => {}),
        saveSeries: vi.fn(async () => {}),
      },
      loadLegacy: async (_id: string, kind: "channels" | "movies" | "series") => (legacy[kind] as never) ?? null,
      setChannels: vi.fn(),
      setMovies: vi.fn(),
      setSeries: vi.fn(),
    } satisfies BootstrapDeps;
    return d;
  }
  const xtream: Playlist = { id: "p", name: "P", type: "xtream", server: "http://s", username: "u", password: "pw" };

  it("puts the non-empty cached lists into the store", async () => {
    const d = deps({ channels: [{ name: "c", stream_id: 1 }], movies: [] });
    await bootstrapContent(xtream, d);
    expect(d.setChannels).toHaveBeenCalledWith([{ name: "c", stream_id: 1 }]);
    expect(d.setMovies).not.toHaveBeenCalled();
  });

  it("moves the legacy cache into the channel cache when the channel cache is empty", async () => {
    const d = deps({}, { series: [{ name: "s", series_id: 3, id: 3 }] });
    await bootstrapContent(xtream, d);
    expect(d.channelCache.saveSeries).toHaveBeenCalledWith("p", [{ name: "s", series_id: 3, id: 3 }]);
    expect(d.setSeries).toHaveBeenCalled();
    expect(d.channelCache.saveChannels).not.toHaveBeenCalled();
  });

  it("does nothing when the store holds content", async () => {
    const full = { ...deps({ channels: [{ name: "c", stream_id: 1 }] }), hasContent: () => true };
    await bootstrapContent(xtream, full);
    expect(full.setChannels).not.toHaveBeenCalled();
  });

  it("writes nothing into the store once another source is active, and says the load was overtaken", async () => {
    const cached = deps({ channels: [{ name: "c", stream_id: 1 }] });
    cached.isActive.mockReturnValue(false);
    expect(await bootstrapContent(xtream, cached)).toBe(false);
    const legacy = deps({}, { movies: [{ name: "m", stream_id: 2 }] });
    legacy.isActive.mockReturnValueOnce(true).mockReturnValue(false); // switched while the old cache was read
    expect(await bootstrapContent(xtream, legacy)).toBe(false);
    expect(legacy.channelCache.saveMovies).toHaveBeenCalled(); // kept under its own source
    const empty = deps({});
    empty.isActive.mockReturnValue(false);
    await bootstrapContent(xtream, empty);
    for (const d of [cached, legacy, empty]) {
      expect(d.setChannels).not.toHaveBeenCalled();
      expect(d.setMovies).not.toHaveBeenCalled();
    }
  });
});

describe("reminder toasts", () => {
  it.each([
    [5 * 60_000, "Starting in 5 minutes"],
    [60_000 + 20_000, "Starting in 1 minute"],
    [-30_000, "Starting now!"],
  ])("%i ms ahead reads %s", (ahead, text) => {
    const toast = reminderToast(
      { id: 1, programTitle: btoa("Evening News"), channelName: "BBC & Co", startTime: NOW + ahead },
      NOW,
    );
    expect(toast).toEqual({
      title: "📺 Evening News",
      message: `${text}\nChannel: BBC & Co`,
      type: "info",
      duration: 8000,
    });
  });
});

describe("password warning", () => {
  it("warns once per playlist whose password the keyring refused, and again after a later refusal", () => {
    const toasts: { title: string; message: string; type: string }[] = [];
    const listener = (event: Event) => toasts.push((event as CustomEvent).detail);
    window.addEventListener(SHOW_TOAST_EVENT, listener);
    appStore.setState({ playlists: [{ id: "x", name: "My Panel", type: "xtream" }], unsavedPasswords: ["x"] });
    try {
      const { rerender } = renderHook(() => usePasswordSafetyWarning());
      rerender();
      expect(toasts).toEqual([expect.objectContaining({ title: "Password not stored safely", type: "warning" })]);
      expect(toasts[0].message).toContain('"My Panel"');
      act(() => appStore.setState({ unsavedPasswords: [] }));
      act(() => appStore.setState({ unsavedPasswords: ["x"] }));
      expect(toasts).toHaveLength(2);
    } finally {
      window.removeEventListener(SHOW_TOAST_EVENT, listener);
      appStore.setState({ playlists: [], unsavedPasswords: [] });
    }
  });
});
