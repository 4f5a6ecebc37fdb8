import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { DEFAULT_SETTINGS } from "../../state/defaults";
import { appStore } from "../../state/app-store";
import type { Settings } from "../../state/types";
import { CommandFailure, installFakeBridge, type CommandHandler, type FakeBridge } from "../../test/fake-bridge";
import { sqlHandlers } from "../../test/sql-bridge";
import { AppearanceTab } from "./AppearanceTab";
import { GeneralTab } from "./GeneralTab";
import { PlayerTab } from "./PlayerTab";

const TABS = { General: GeneralTab, Player: PlayerTab, Appearance: AppearanceTab };
type TabName = keyof typeof TABS;

let bridge: FakeBridge;
let autostartOn: boolean;
const settings = () => appStore.getState().settings;
const optionsOf = (label: string) =>
  within(screen.getByLabelText(label))
    .getAllByRole("option")
    .map((o) => [(o as HTMLOptionElement).value, o.textContent]);

beforeEach(() => {
  autostartOn = false;
  bridge = installFakeBridge({
    "plugin:autostart|is_enabled": () => autostartOn,
    "plugin:autostart|enable": () => void (autostartOn = true),
    "plugin:autostart|disable": () => new CommandFailure("Failed to disable autostart: read-only folder"),
  });
  appStore.setState({ settings: { ...DEFAULT_SETTINGS }, playlists: [], activePlaylistId: null });
});
afterEach(() => {
  bridge.restore();
  vi.restoreAllMocks();
});

describe("the preference tabs", () => {
  it.each<[TabName, string, [string, string][], keyof Settings, unknown]>([
    [
      "General",
      "Playlist Auto-refresh",
      [
        ["1", "Every hour"],
        ["6", "Every 6 hours"],
        ["12", "Every 12 hours"],
        ["24", "Daily"],
        ["48", "Every 2 days"],
        ["72", "Every 3 days"],
      ],
      "playlistRefreshInterval",
      72,
    ],
    [
      "General",
      "Language",
      // The interface exists in English only.
      [["en", "English"]],
      "language",
      "en",
    ],
    [
      "Player",
      "Default player",
      [
        ["internal", "Built-in Player"],
        ["mpv", "MPV"],
      ],
      "defaultPlayer",
      "mpv",
    ],
    [
      "Player",
      "Default quality",
      [
        ["auto", "Auto"],
        ["4k", "4K"],
        ["1080p", "1080p"],
        ["720p", "720p"],
        ["480p", "480p"],
      ],
      "defaultQuality",
      "720p",
    ],
    [
      "Player",
      "Buffer size",
      [
        ["1", "1 second"],
        ["2", "2 seconds"],
        ["3", "3 seconds"],
        ["5", "5 seconds"],
        ["10", "10 seconds"],
        ["15", "15 seconds"],
        ["20", "20 seconds"],
        ["30", "30 seconds"],
      ],
      "bufferSize",
      30,
    ],
    [
      "Appearance",
      "Theme",
      [
        ["dark", "Dark"],
        ["darker", "Darker"],
        ["midnight", "Midnight"],
      ],
      "theme",
      "midnight",
    ],
  ])("%s: %s offers its choices and stores the value with its type", (tab, label, choices, key, last) => {
    const Tab = TABS[tab];
    render(<Tab />);
    expect(optionsOf(label)).toEqual(choices);
    fireEvent.change(screen.getByLabelText(label), { target: { value: String(last) } });
    expect(settings()[key]).toBe(last);
  });

  it.each<[TabName, string, keyof Settings]>([
    ["General", "Minimize to tray", "minimizeToTray"],
    ["General", "Check for updates", "checkUpdates"],
    ["Player", "Hardware acceleration", "hardwareAcceleration"],
    ["Player", "Auto-play next episode", "autoPlayNext"],
    ["Player", "Use stream caching", "useStreamCaching"],
    ["Appearance", "Show channel numbers", "showChannelNumbers"],
    ["Appearance", "Show channel logos", "showChannelLogos"],
    ["Appearance", "Animation effects", "animationEffects"],
  ])("%s: the switch %s writes %s at once", (tab, label, key) => {
    const Tab = TABS[tab];
    render(<Tab />);
    const toggle = screen.getByRole("switch", { name: label });
    expect(toggle).toHaveAttribute("aria-checked", "true");
    fireEvent.click(toggle);
    expect(settings()[key]).toBe(false);
    expect(toggle).toHaveAttribute("aria-checked", "false");
  });

  it("Player: the volume, user agent and mpv arguments write as typed", () => {
    render(<PlayerTab />);
    fireEvent.change(screen.getByLabelText("Volume on start"), { target: { value: "35" } });
    fireEvent.change(screen.getByLabelText("HTTP User-Agent"), { target: { value: "VLC/3.0" } });
    fireEvent.change(screen.getByLabelText("MPV custom arguments"), { target: { value: "--hwdec=auto-safe" } });
    expect(screen.getByText("35%")).toBeInTheDocument();
    expect(settings()).toMatchObject({ volumeOnStart: 35, userAgent: "VLC/3.0", mpvExtraArgs: "--hwdec=auto-safe" });
  });

  it("Player: the user agent can be emptied, which means the default, shown in its place", () => {
    render(<PlayerTab />);
    const field = screen.getByLabelText("HTTP User-Agent");
    expect(field).toHaveValue("Wink/1.31.1");
    fireEvent.change(field, { target: { value: "W" } });
    fireEvent.change(field, { target: { value: "" } });
    expect(field).toHaveValue("");
    expect(field).toHaveAttribute("placeholder", "Wink/1.31.1");
    expect(settings().userAgent).toBe("");
  });

  it("Appearance: the current accent swatch is ringed and a click picks another", () => {
    appStore.getState().updateSettings({ accentColor: "#3B82F6" });
    render(<AppearanceTab />);
    expect(screen.getByRole("radio", { name: "#3b82f6" })).toHaveAttribute("aria-checked", "true");
    fireEvent.click(screen.getByRole("radio", { name: "#10b981" }));
    expect(settings().accentColor).toBe("#10b981");
    expect(screen.getAllByRole("radio", { checked: true })).toHaveLength(1);
  });
});

describe("the start-with-system switch", () => {
  it("follows an entry made outside the app each time the tab is shown", async () => {
    autostartOn = true;
    const first = render(<GeneralTab />);
    await waitFor(() => expect(screen.getByRole("switch", { name: "Auto-start on system boot" })).toBeChecked());
    expect(settings().autoStart).toBe(true);
    first.unmount();
    autostartOn = false;
    render(<GeneralTab />);
    await waitFor(() => expect(screen.getByRole("switch", { name: "Auto-start on system boot" })).not.toBeChecked());
  });

  it("turns the entry on, and keeps the setting when turning it off fails", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    render(<GeneralTab />);
    const toggle = screen.getByRole("switch", { name: "Auto-start on system boot" });
    await act(async () => fireEvent.click(toggle));
    await waitFor(() => expect(settings().autoStart).toBe(true));
    expect(autostartOn).toBe(true);
    await act(async () => fireEvent.click(toggle));
    await waitFor(() => expect(error).toHaveBeenCalledWith("Failed to toggle auto-start:", expect.anything()));
    expect(settings().autoStart).toBe(true);
    expect(toggle).toBeChecked();
  });
});

describe("the playlist refresh status card", () => {
  it("shows only with an active source, with pending once the next refresh has passed", () => {
    const { unmount } = render(<GeneralTab />);
    expect(screen.queryByTestId("refresh-status")).toBeNull();
    unmount();
    const twoDaysAgo = new Date(Date.now() - 48 * 3_600_000).toISOString();
    appStore.setState({
      playlists: [{ id: "x", name: "Panel", type: "xtream", lastRefreshed: twoDaysAgo }],
      activePlaylistId: "x",
    });
    render(<GeneralTab />);
    const card = screen.getByTestId("refresh-status");
    expect(within(card).getByText("Panel")).toBeInTheDocument();
    expect(within(card).getByTestId("last-refresh")).toHaveTextContent("2 days ago");
    expect(within(card).getByTestId("next-refresh")).toHaveTextContent("Pending (on next app launch)");
  });
});

describe("Clear Storage", () => {
  // One set of databases for the file: the caches keep the databases they opened.
  const databases = sqlHandlers(new Map());
  const clearWith = async (handlers: Record<string, CommandHandler>) => {
    bridge.restore();
    bridge = installFakeBridge({ ...(await databases), path_exists: () => false, ...handlers });
    appStore.setState({ playlists: [{ id: "x", name: "Panel", type: "xtream" }] });
    const reload = vi.fn();
    vi.spyOn(console, "error").mockImplementation(() => {});
    vi.spyOn(console, "log").mockImplementation(() => {});
    localStorage.setItem("settings_tab", "general");
    render(<GeneralTab reload={reload} />);
    fireEvent.click(screen.getByRole("button", { name: "Clear Storage" }));
    const dialog = screen.getByRole("dialog");
    expect(within(dialog).getByText("This will clear all app data and reload. Continue?")).toBeInTheDocument();
    fireEvent.click(within(dialog).getByRole("button", { name: "Clear Storage" }));
    return reload;
  };

  it("asks first, then clears and reloads", async () => {
    const reload = await clearWith({ credential_delete: () => null });
    await waitFor(() => expect(reload).toHaveBeenCalledOnce());
    expect(localStorage.length).toBe(0);
  });

  it("tells what could not be cleared before it reloads", async () => {
    const reload = await clearWith({ credential_delete: () => new CommandFailure("Failed to delete: locked") });
    const told = await screen.findByTestId("storage-not-cleared");
    expect(within(told).getByRole("alert")).toHaveTextContent(
      "Failed to clear some data. Please try restarting the app.",
    );
    expect(told).toHaveTextContent("Not cleared: the saved passwords.");
    expect(reload).not.toHaveBeenCalled();
    fireEvent.click(within(told).getByRole("button", { name: "Reload" }));
    expect(reload).toHaveBeenCalledOnce();
  });
});
