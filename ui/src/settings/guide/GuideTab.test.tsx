// @vitest-environment-options { "url": "https://app.kestro.test/index.html" }
import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, onTestFinished, vi } from "vitest";
import { channelCache } from "../../data/cache/channel-cache";
import { frameIntegrations, registerFrameIntegrations } from "../../frame/integrations";
import { SHOW_TOAST_EVENT } from "../../frame/toasts/toast";
import { appStore } from "../../state/app-store";
import { installFakeBridge, type CommandHandler, type FakeBridge } from "../../test/fake-bridge";
import { sqlHandlers, type SqlFiles } from "../../test/sql-bridge";
import { GuideTab } from "./GuideTab";

let bridge: FakeBridge;
let files: SqlFiles;
let toasts: { message: string; type: string }[];
const onToast = (e: Event) => toasts.push((e as CustomEvent).detail);
const guide = { ...frameIntegrations().guide };

const m3u = { id: "m", name: "Home", type: "m3u" as const, url: "http://h/list.m3u", epgUrl: "http://g/guide.xml" };
const placed = {
  success: true,
  error: "",
  category: "",
  totalChannels: 2,
  successCount: 1,
  errorCount: 1,
  unplaced: ["Guide Only"],
  channelsWithoutGuide: [],
  strategies: {},
};

async function install(extra: Record<string, CommandHandler>) {
  bridge?.restore();
  bridge = installFakeBridge({
    ...(await sqlHandlers(files)),
    ask_question: () => true,
    cancel_call: () => null,
    ...extra,
  });
}

beforeEach(async () => {
  files = new Map();
  toasts = [];
  window.addEventListener(SHOW_TOAST_EVENT, onToast);
  vi.spyOn(console, "log").mockImplementation(() => {});
  vi.spyOn(console, "error").mockImplementation(() => {});
  await install({});
  appStore.setState({ playlists: [{ ...m3u }], activePlaylistId: "m", channels: [] });
  await channelCache.saveChannels("m", [
    { name: "BBC One", stream_id: 1, epg_channel_id: "bbc1.uk", category_name: "UK" },
  ]);
});
afterEach(() => {
  window.removeEventListener(SHOW_TOAST_EVENT, onToast);
  bridge.restore();
  registerFrameIntegrations({ guide });
  vi.restoreAllMocks();
});

describe("the TV Guide tab", () => {
  it("updates the guide after asking, shows the finished dialog and records the time", async () => {
    vi.useFakeTimers({ toFake: ["Date"], now: new Date("2026-12-01T10:00:00Z") });
    onTestFinished(() => void vi.useRealTimers());
    await install({ download_guide: () => placed });
    render(<GuideTab onOpenContentFilters={() => {}} />);
    expect(screen.getByText("EPG data has never been downloaded for this playlist")).toBeInTheDocument();
    fireEvent.click(screen.getByRole("button", { name: /Update Now/ }));
    expect(await screen.findByRole("dialog", { name: "EPG Download Complete" })).toBeInTheDocument();
    expect(screen.getByText("Successfully loaded EPG data for 1 of your channels.")).toBeInTheDocument();
    expect(bridge.calls.find((c) => c.name === "ask_question")?.args.title).toBe(
      "Download EPG Data (Comprehensive Matching)",
    );
    await waitFor(() => expect(appStore.getState().channels).toHaveLength(1));
    expect(appStore.getState().playlists[0].epgLastUpdated).toBe("2026-12-01T10:00:00.000Z");
    expect(screen.getByText(/^Last updated: /)).toBeInTheDocument();
  });

  it("starts the update when the content manager asks for it", async () => {
    await install({ download_guide: () => placed });
    const onUpdateStarted = vi.fn();
    render(<GuideTab onOpenContentFilters={() => {}} updateRequested onUpdateStarted={onUpdateStarted} />);
    expect(await screen.findByRole("dialog", { name: "EPG Download Complete" })).toBeInTheDocument();
    expect(onUpdateStarted).toHaveBeenCalledTimes(1);
    expect(bridge.calls.filter((c) => c.name === "ask_question")).toHaveLength(1);
  });

  it("cancelling closes the dialog at once and shows no error", async () => {
    await install({ download_guide: () => new Promise(() => {}) });
    render(<GuideTab onOpenContentFilters={() => {}} />);
    fireEvent.click(screen.getByRole("button", { name: /Update Now/ }));
    fireEvent.click(await screen.findByRole("button", { name: "Cancel Download" }));
    expect(screen.queryByTestId("epg-download-dialog")).toBeNull();
    await waitFor(() => expect(bridge.calls.some((c) => c.name === "cancel_call")).toBe(true));
    await act(async () => {});
    expect(toasts.filter((t) => t.type === "error")).toEqual([]);
  });

  it("refuses an M3U source without a guide address", () => {
    appStore.setState({ playlists: [{ ...m3u, epgUrl: undefined }] });
    render(<GuideTab onOpenContentFilters={() => {}} />);
    expect(screen.getByRole("button", { name: /Update Now/ })).toBeDisabled();
    expect(screen.getByText("Add an EPG URL in playlist settings first")).toBeInTheDocument();
  });

  it("clears the source's guide data, the memory store and the channels after confirmation", async () => {
    const deletePlaylistData = vi.fn(async () => {});
    const deletePlaylistFiles = vi.fn(async () => {});
    const clearMemory = vi.fn();
    registerFrameIntegrations({ guide: { ...guide, deletePlaylistData, deletePlaylistFiles, clearMemory } });
    appStore.setState({ channels: [{ name: "x", stream_id: 1 }] });
    render(<GuideTab onOpenContentFilters={() => {}} />);
    fireEvent.click(screen.getByRole("button", { name: /Clear EPG Cache/ }));
    expect(screen.getByText("This will clear all EPG cache and force a fresh download. Continue?")).toBeInTheDocument();
    fireEvent.click(screen.getByRole("button", { name: "Clear Cache" }));
    await waitFor(() =>
      expect(toasts.at(-1)?.message).toBe(
        "EPG cache cleared successfully! Fresh data will be loaded next time you open TV Guide.",
      ),
    );
    expect(deletePlaylistData).toHaveBeenCalledWith("m");
    expect(deletePlaylistFiles).toHaveBeenCalledWith("m");
    expect(clearMemory).toHaveBeenCalled();
    expect(appStore.getState().channels).toEqual([]);
  });

  it("stores the chosen refresh interval and offers the cached categories for automatic loading", async () => {
    render(<GuideTab onOpenContentFilters={() => {}} />);
    fireEvent.change(screen.getByLabelText("EPG Auto-Refresh Interval"), { target: { value: "0" } });
    expect(appStore.getState().settings.epgRefreshIntervalHours).toBe(0);
    fireEvent.click(screen.getByRole("button", { name: "Select Categories" }));
    fireEvent.click(await screen.findByRole("checkbox", { name: "UK" }));
    expect(appStore.getState().settings.epgAutoLoadCategories).toEqual(["UK"]);
    expect(screen.getByText("1 category selected")).toBeInTheDocument();
  });
});
