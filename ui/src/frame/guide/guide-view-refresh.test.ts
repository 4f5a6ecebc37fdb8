import { describe, expect, it, vi } from "vitest";
import type { DownloadResult } from "../../data/guide/download-full-epg";
import { createAppStore } from "../../state/app-store";
import type { Playlist } from "../../state/types";
import { refreshGuideForView } from "./guide-view-refresh";

const store = () =>
  createAppStore({
    secrets: { set: async () => null, remove: async () => null },
    now: () => new Date(0),
    newId: () => "id",
  });
const xtream: Playlist = {
  id: "x",
  name: "Panel",
  type: "xtream",
  server: "http://p",
  username: "u",
  password: "pw",
  epgUrl: "http://custom",
};
const outcome = (success: boolean) => ({ success, errors: [] }) as unknown as DownloadResult;

describe("guide view refresh", () => {
  it.each([
    [null, "No active playlist", false],
    [{ id: "m", name: "M", type: "m3u" }, "Please add an EPG URL to your M3U playlist in Settings first", true],
    [
      { id: "m", name: "M", type: "m3u", epgUrl: "http://g" },
      'Please use the "Update Now" button in Settings → TV Guide to download EPG data for M3U playlists',
      true,
    ],
  ] as [Playlist | null, string, boolean][])("sends %j elsewhere", async (playlist, message, toSettings) => {
    const download = vi.fn();
    expect(await refreshGuideForView(playlist, { store: store(), download })).toEqual({
      ok: false,
      message,
      toSettings,
    });
    expect(download).not.toHaveBeenCalled();
  });

  it("downloads an Xtream source's guide without its custom addresses and records the time", async () => {
    const s = store();
    s.setState({ playlists: [xtream] });
    s.getState().toggleCategoryVisibility("x", "4");
    const download = vi.fn(async () => outcome(true));
    const now = () => new Date("2026-12-01T00:00:00Z");
    expect(await refreshGuideForView(xtream, { store: s, download, now })).toEqual({ ok: true });
    expect(download).toHaveBeenCalledWith({
      playlistId: "x",
      server: "http://p",
      username: "u",
      password: "pw",
      clearOldData: true,
      hiddenCategories: ["4"],
    });
    expect(s.getState().playlists[0].epgLastUpdated).toBe("2026-12-01T00:00:00.000Z");
    download.mockResolvedValueOnce(outcome(false));
    expect(await refreshGuideForView(xtream, { store: s, download })).toMatchObject({
      message: "Failed to download EPG data: Download failed",
    });
  });

  it("reports nothing and records nothing when the user cancels", async () => {
    const s = store();
    s.setState({ playlists: [xtream] });
    const controller = new AbortController();
    const download = vi.fn(async () => {
      controller.abort();
      return outcome(false);
    });
    expect(await refreshGuideForView(xtream, { store: s, download, signal: controller.signal })).toEqual({
      ok: false,
      message: "",
      toSettings: false,
    });
    expect(download).toHaveBeenCalledWith(expect.objectContaining({ signal: controller.signal }));
    expect(s.getState().playlists[0].epgLastUpdated).toBeUndefined();
  });
});
