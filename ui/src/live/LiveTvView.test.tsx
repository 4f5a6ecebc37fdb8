import { act, cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { MemoryRouter } from "react-router-dom";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { LiveTvView } from "./LiveTvView";
import { resetLiveViewCache } from "./live-view-cache";
import { forgetCachedChannels } from "./live-content";
import { liveGuide, registerLiveGuide } from "./guide-access";
import { appStore } from "../state/app-store";
import { emptyFilters } from "../state/defaults";
import { epgMemory } from "../state/epg-memory";
import { installFakeBridge, type FakeBridge } from "../test/fake-bridge";
import { fakeShellState, shellHandlers } from "../test/fake-shell";
import { coreEntries, m3uSourceHandlers } from "../test/core-m3u-sources";
import type { Playlist } from "../state/types";

// The core's reading of the source's playlist (a separator among the news).
const PLAYLIST = coreEntries([
  {
    name: "News One",
    url: "http://streams.example/news1.ts",
    group: "News",
    tvgId: "news.one",
    logo: "http://logos.example/news1.png",
  },
  { name: "### BREAKING ###", url: "http://streams.example/sep", group: "News" },
  { name: "News Two", url: "http://streams.example/news2.ts", group: "News" },
  { name: "Cartoons", url: "http://streams.example/kids.m3u8", group: "Kids" },
]);

const source: Playlist = { id: "m1", name: "My List", type: "m3u", url: "" };

function renderView(state?: Record<string, unknown>) {
  return render(
    <MemoryRouter initialEntries={[{ pathname: "/live-tv", state }]}>
      <LiveTvView />
    </MemoryRouter>,
  );
}

describe("Live TV view", () => {
  let bridge: FakeBridge;

  beforeEach(() => {
    resetLiveViewCache(null);
    forgetCachedChannels();
    bridge = installFakeBridge({
      ...shellHandlers(fakeShellState()),
      ...m3uSourceHandlers({ [source.id]: PLAYLIST }),
      get_proxy_url: ({ originalUrl }) => `http://127.0.0.1:5000/stream?url=${encodeURIComponent(String(originalUrl))}`,
    });
    // Give the virtualised list a viewport.
    vi.spyOn(Element.prototype, "clientHeight", "get").mockReturnValue(600);
    vi.spyOn(Element.prototype, "clientWidth", "get").mockReturnValue(320);
    vi.spyOn(HTMLMediaElement.prototype, "play").mockImplementation(async () => {});
    vi.spyOn(HTMLMediaElement.prototype, "pause").mockImplementation(() => {});
    vi.spyOn(HTMLMediaElement.prototype, "load").mockImplementation(() => {});
    for (const level of ["log", "info", "warn", "error", "debug"] as const)
      vi.spyOn(console, level).mockImplementation(() => {});
    appStore.setState({
      playlists: [source],
      activePlaylistId: source.id,
      favorites: [],
      recentlyWatched: [],
      channels: [],
      contentFilters: {},
      lockedCategories: [],
      isParentalLocked: true,
      parentalPin: null,
    });
  });

  afterEach(() => {
    cleanup();
    bridge.restore();
    vi.restoreAllMocks();
  });

  it("shows the way to the settings without a source", () => {
    appStore.setState({ playlists: [], activePlaylistId: null });
    renderView();
    expect(screen.getByText("No Playlist Configured")).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Go to Settings" })).toBeInTheDocument();
  });

  it("lists an M3U source's groups, selects the first and never lists separators", async () => {
    renderView();
    const categories = await screen.findByRole("complementary", { name: "Categories" });
    await waitFor(() => expect(within(categories).getByText("All Channels")).toBeInTheDocument());
    expect(within(categories).getByText("Kids")).toBeInTheDocument();
    const channels = screen.getByRole("region", { name: "Channels" });
    await waitFor(() => expect(within(channels).getByText("News One")).toBeInTheDocument());
    expect(within(channels).getByText("News Two")).toBeInTheDocument();
    expect(within(channels).queryByText(/BREAKING/)).not.toBeInTheDocument();
    expect(appStore.getState().channels).toHaveLength(3);
    // A screen reader's heading list names the view (drawn for it only).
    expect(screen.getByRole("heading", { level: 1, name: "Live TV" })).toHaveClass("visually-hidden");
  });

  it("leaves out hidden and locked groups until unlocked, while the store keeps every channel", async () => {
    appStore.setState({
      contentFilters: { [source.id]: { ...emptyFilters(), hiddenCategories: ["News"] } },
      lockedCategories: ["Kids"],
      isParentalLocked: true,
    });
    renderView();
    const categories = await screen.findByRole("complementary", { name: "Categories" });
    await waitFor(() => expect(appStore.getState().channels).toHaveLength(3));
    expect(within(categories).queryByText("News")).not.toBeInTheDocument();
    expect(within(categories).queryByText("Kids")).not.toBeInTheDocument();
    act(() => appStore.getState().setParentalPin("2468"));
    fireEvent.click(within(categories).getByRole("button", { name: /Locked categories hidden/ }));
    const field = within(categories).getByLabelText("Enter PIN to Unlock");
    fireEvent.change(field, { target: { value: "1111" } });
    fireEvent.submit(field);
    expect(within(categories).getByRole("alert")).toHaveTextContent("Incorrect PIN");
    fireEvent.change(field, { target: { value: "2468" } });
    fireEvent.submit(field);
    await waitFor(() => expect(within(categories).getByText("Kids")).toBeInTheDocument());
    expect(within(categories).queryByRole("button", { name: /Locked categories hidden/ })).toBeNull();
    expect(within(categories).queryByText("News")).not.toBeInTheDocument();
  });

  it("lists every channel of a playlist without groups under All Channels, and offers nothing else", async () => {
    const ungrouped = coreEntries(
      Array.from({ length: 30 }, (_, i) => ({
        name: `Channel ${i + 1}`,
        url: `http://s.example/${i}.ts`,
        tvgId: `c${i}`,
      })),
    );
    bridge.restore();
    bridge = installFakeBridge({
      ...shellHandlers(fakeShellState()),
      ...m3uSourceHandlers({ [source.id]: ungrouped }),
    });
    renderView();
    const channels = await screen.findByRole("region", { name: "Channels" });
    await waitFor(() => expect(within(channels).getByRole("heading", { name: "All Channels" })).toBeInTheDocument());
    expect(within(channels).getByText("30")).toBeInTheDocument();
    expect(within(channels).getByText("Channel 1")).toBeInTheDocument();
    const categories = screen.getByRole("complementary", { name: "Categories" });
    expect(
      within(categories)
        .getAllByRole("option")
        .map((li) => li.textContent),
    ).toEqual(["All Channels"]);
    expect(appStore.getState().channels).toHaveLength(30);
  });

  it("un-starring a channel removes this source's favourite, never another source's with the same item id", async () => {
    const favorite = (id: string, playlistId: string) => ({
      id,
      type: "channel" as const,
      itemId: "1",
      name: "News One",
      addedAt: "",
      playlistId,
    });
    appStore.setState({ favorites: [favorite("theirs", "other"), favorite("mine", source.id)] });
    renderView();
    const channels = await screen.findByRole("region", { name: "Channels" });
    await waitFor(() => expect(within(channels).getByRole("heading", { name: "⭐ Favorites" })).toBeInTheDocument());
    fireEvent.click(within(channels).getByTitle("Remove from favorites"));
    expect(appStore.getState().favorites.map((f) => f.id)).toEqual(["theirs"]);
  });

  it("counts and lists under Recent only this source's channels, not another's with the same item id", async () => {
    const seen = (id: string, name: string, playlistId: string) => ({
      id,
      type: "channel" as const,
      itemId: "1",
      name,
      watchedAt: new Date().toISOString(),
      playlistId,
    });
    appStore.setState({ recentlyWatched: [seen("theirs", "Elsewhere", "other"), seen("mine", "News One", source.id)] });
    renderView();
    const recent = await screen.findByRole("option", { name: /Recent/ });
    expect(recent).toHaveTextContent(/Recent\s*1$/);
    fireEvent.click(recent);
    const channels = await screen.findByRole("region", { name: "Channels" });
    await waitFor(() =>
      expect(within(channels).getByRole("heading", { name: "🕒 Recently Watched" })).toBeInTheDocument(),
    );
    expect(within(channels).getByText("News One")).toBeInTheDocument();
    expect(within(channels).queryByText("Elsewhere")).toBeNull();
  });

  it("keeps a source's channels out of the store when the user switched sources while they loaded", async () => {
    const other: Playlist = { id: "m2", name: "Other", type: "m3u", url: "" };
    appStore.setState({ playlists: [source, other] });
    bridge.restore();
    bridge = installFakeBridge({
      ...shellHandlers(fakeShellState()),
      // The switch lands while the source's copy is read.
      ...m3uSourceHandlers({ [source.id]: PLAYLIST }, (id) => {
        if (id === source.id) appStore.getState().setActivePlaylist(other.id);
      }),
    });
    renderView();
    await waitFor(() =>
      expect(screen.getByText("Failed to load M3U: M3U playlist URL is missing")).toBeInTheDocument(),
    );
    expect(appStore.getState().activePlaylistId).toBe(other.id);
    expect(appStore.getState().channels).toEqual([]);
    expect(screen.queryByText("Kids")).not.toBeInTheDocument();
  });

  it("shows channel numbers and logos when the stored settings predate those keys", async () => {
    const before = appStore.getState().settings;
    appStore.setState({ settings: { theme: "dark" } as typeof before });
    try {
      renderView();
      const channels = await screen.findByRole("region", { name: "Channels" });
      await waitFor(() => expect(within(channels).getByText("News One")).toBeInTheDocument());
      expect(channels.querySelectorAll(".lt-row__number")).toHaveLength(2);
      expect(channels.querySelectorAll(".lt-row__logo")).toHaveLength(2);
    } finally {
      appStore.setState({ settings: before });
    }
  });

  it("plays a clicked channel and records it in the history", async () => {
    renderView();
    const channels = await screen.findByRole("region", { name: "Channels" });
    const categories = screen.getByRole("complementary", { name: "Categories" });
    fireEvent.click(await within(categories).findByText("Kids"));
    await waitFor(() => expect(within(channels).getByText("Cartoons")).toBeInTheDocument());
    fireEvent.click(within(channels).getByText("Cartoons"));
    await waitFor(() =>
      expect(appStore.getState().recentlyWatched[0]).toMatchObject({
        type: "channel",
        name: "Cartoons",
        group: "Kids",
      }),
    );
    expect(await screen.findByTestId("video-player")).toBeInTheDocument();
    expect(screen.getByText("Now & Next")).toBeInTheDocument();
    expect(screen.getByText("Live Broadcast")).toBeInTheDocument();
  });

  it("with MPV as the default player, hands a clicked channel to mpv and lets the window's player go", async () => {
    const launched: Record<string, unknown>[] = [];
    bridge.restore();
    bridge = installFakeBridge({
      ...shellHandlers(fakeShellState()),
      ...m3uSourceHandlers({ [source.id]: PLAYLIST }),
      get_proxy_url: ({ originalUrl }) => `http://127.0.0.1:5000/stream?url=${encodeURIComponent(String(originalUrl))}`,
      play_in_native_player: (options) => void launched.push(options),
    });
    const before = appStore.getState().settings;
    appStore.setState({ settings: { ...before, defaultPlayer: "mpv" } });
    try {
      renderView();
      const channels = await screen.findByRole("region", { name: "Channels" });
      const categories = screen.getByRole("complementary", { name: "Categories" });
      fireEvent.click(await within(categories).findByText("Kids"));
      await waitFor(() => expect(within(channels).getByText("Cartoons")).toBeInTheDocument());
      fireEvent.click(within(channels).getByText("Cartoons"));
      await waitFor(() =>
        expect(launched).toEqual([
          expect.objectContaining({
            url: "http://streams.example/kids.m3u8",
            title: "Cartoons",
            preferredPlayer: "mpv",
          }),
        ]),
      );
      expect(appStore.getState().recentlyWatched[0]).toMatchObject({ type: "channel", name: "Cartoons" });
      expect(screen.queryByTestId("video-player")).toBeNull();
    } finally {
      appStore.setState({ settings: before });
    }
  });

  it("changes channels by keys: channel down, a typed number, the last channel, an unknown number", async () => {
    renderView();
    const channels = await screen.findByRole("region", { name: "Channels" });
    await waitFor(() => expect(within(channels).getByText("News Two")).toBeInTheDocument());
    // The row marked as playing.
    const lastPlayed = () => channels.querySelector(".lt-row--selected .lt-row__name")?.textContent;
    const press = (key: string) => fireEvent.keyDown(window, { key });

    press("PageDown");
    await waitFor(() => expect(lastPlayed()).toBe("News Two"));
    press("1");
    await waitFor(() => expect(lastPlayed()).toBe("News One"));
    // A number taken at once still shows, as on a television.
    expect(screen.getByTestId("zap-overlay")).toHaveTextContent("1");
    press("Backspace");
    await waitFor(() => expect(lastPlayed()).toBe("News Two"));
    expect(screen.getByRole("button", { name: "Last channel" })).toBeInTheDocument();
    press("9");
    expect(await screen.findByTestId("zap-overlay")).toHaveTextContent("No channel 9");
    expect(lastPlayed()).toBe("News Two");

    // Keys typed into a field belong to it.
    const search = screen.getByPlaceholderText("Search channels...");
    fireEvent.keyDown(search, { key: "PageDown" });
    fireEvent.keyDown(search, { key: "1" });
    await new Promise((r) => setTimeout(r, 50));
    expect(lastPlayed()).toBe("News Two");
  });

  it("zaps past a hidden channel and round the ends of the list", async () => {
    const news = coreEntries(
      ["Alpha", "Bravo", "Charlie"].map((n) => ({ name: n, url: `http://s.example/${n}.ts`, group: "News" })),
    );
    bridge.restore();
    bridge = installFakeBridge({ ...shellHandlers(fakeShellState()), ...m3uSourceHandlers({ [source.id]: news }) });
    appStore.setState({ contentFilters: { [source.id]: { ...emptyFilters(), hiddenChannels: ["2"] } } });
    renderView();
    const channels = await screen.findByRole("region", { name: "Channels" });
    await waitFor(() => expect(within(channels).getByText("Charlie")).toBeInTheDocument());
    expect(within(channels).queryByText("Bravo")).toBeNull();
    const playing = () => channels.querySelector(".lt-row--selected .lt-row__name")?.textContent;
    await waitFor(() => expect(playing()).toBe("Alpha"));
    for (const [key, name] of [
      ["PageDown", "Charlie"],
      ["PageDown", "Alpha"],
      ["PageUp", "Charlie"],
    ]) {
      fireEvent.keyDown(window, { key });
      await waitFor(() => expect(playing()).toBe(name));
    }
    expect(appStore.getState().recentlyWatched.map((r) => r.name)).not.toContain("Bravo");
  });

  it("keeps a panel's channel number 0 in the list and plays that channel when 0 is typed", async () => {
    const panel: Playlist = {
      id: "x1",
      name: "Panel",
      type: "xtream",
      server: "http://panel.test",
      username: "u",
      password: "p",
    };
    bridge.restore();
    bridge = installFakeBridge({
      ...shellHandlers(fakeShellState()),
      get_proxy_url: ({ originalUrl }) => `http://127.0.0.1:5000/stream?url=${encodeURIComponent(String(originalUrl))}`,
      get_live_categories: () => [{ category_id: "1", category_name: "News" }],
      get_live_streams: () => [
        { stream_id: 100, num: 0, name: "Zero TV", category_id: "1" },
        { stream_id: 101, num: 1, name: "One TV", category_id: "1" },
        { stream_id: 102, num: 2, name: "Two TV", category_id: "1" },
      ],
    });
    appStore.setState({ playlists: [panel], activePlaylistId: panel.id });
    renderView();
    const channels = await screen.findByRole("region", { name: "Channels" });
    await waitFor(() => expect(within(channels).getByText("Two TV")).toBeInTheDocument());
    expect(Array.from(channels.querySelectorAll(".lt-row__number"), (n) => n.textContent)).toEqual(["0", "1", "2"]);
    const playing = () => channels.querySelector(".lt-row--selected .lt-row__name")?.textContent;
    fireEvent.keyDown(window, { key: "2" });
    await waitFor(() => expect(playing()).toBe("Two TV"));
    fireEvent.keyDown(window, { key: "0" });
    await waitFor(() => expect(playing()).toBe("Zero TV"));
    expect(appStore.getState().recentlyWatched[0]).toMatchObject({ name: "Zero TV" });
  });

  it("walks both lists by keys with one tab stop each: arrows move, Enter or Space picks, S stars, Page Down zaps", async () => {
    renderView();
    // Plain selectors: role queries over the whole view are slow here.
    const listbox = (name: string) => document.querySelector<HTMLElement>(`[role=listbox][aria-label="${name}"]`)!;
    const announced = (list: HTMLElement) =>
      document.getElementById(list.getAttribute("aria-activedescendant") ?? "")?.querySelector("[class$=__name]")
        ?.textContent;
    const selected = (list: HTMLElement) =>
      Array.from(list.querySelectorAll("[role=option][aria-selected=true] [class$=__name]"), (n) => n.textContent);
    const press = (list: HTMLElement, key: string) => fireEvent.keyDown(list, { key });
    await waitFor(() => expect(selected(listbox("Categories"))).toEqual(["News"]));
    const categories = listbox("Categories");

    // Moving alone selects nothing; Space and Enter select.
    for (const [key, active, chosen] of [
      ["ArrowDown", "Kids", "News"],
      [" ", "Kids", "Kids"],
      ["Home", "All Channels", "Kids"],
      ["ArrowDown", "News", "Kids"],
      ["Enter", "News", "News"],
    ]) {
      press(categories, key);
      await waitFor(() => expect(selected(categories)).toEqual([chosen]));
      expect(announced(categories)).toBe(active);
    }

    const channels = listbox("News");
    expect(channels).toHaveAttribute("tabindex", "0");
    // Nothing inside a row is a control or a tab stop of its own.
    expect(channels.querySelectorAll("button, a, input, [tabindex]")).toHaveLength(0);
    for (const [key, active] of [
      ["End", "News Two"],
      ["ArrowUp", "News One"],
      ["ArrowDown", "News Two"],
    ]) {
      press(channels, key);
      expect(announced(channels)).toBe(active);
    }
    press(channels, " ");
    await waitFor(() => expect(appStore.getState().recentlyWatched[0]?.name).toBe("News Two"));
    expect(selected(channels)).toEqual(["News Two"]);

    press(channels, "s");
    expect(appStore.getState().favorites.map((f) => f.name)).toEqual(["News Two"]);
    expect(document.getElementById(channels.getAttribute("aria-activedescendant")!)).toHaveAccessibleName(/favourite/);
    press(channels, "S");
    expect(appStore.getState().favorites).toEqual([]);

    // Channel up and down stay channel changes inside the list; the active row follows.
    press(channels, "PageDown");
    await waitFor(() => expect(selected(channels)).toEqual(["News One"]));
    expect(announced(channels)).toBe("News One");
  });

  it("keeps the focus on the player as the arrows change channels", async () => {
    renderView();
    await waitFor(() =>
      expect(document.querySelector(".lt-row--selected .lt-row__name")?.textContent).toBe("News One"),
    );
    fireEvent.keyDown(document.querySelector(".lt-channels__scroll")!, { key: " " });
    for (const [key, name] of [
      ["ArrowDown", "News Two"],
      ["ArrowDown", "News One"],
      ["ArrowUp", "News Two"],
    ]) {
      const player = await screen.findByTestId("video-player");
      player.focus();
      fireEvent.keyDown(player, { key });
      await waitFor(() => expect(document.querySelector(".lt-row--selected .lt-row__name")?.textContent).toBe(name));
      expect(screen.getByTestId("video-player")).not.toBe(player);
      expect(screen.getByTestId("video-player")).toHaveFocus();
    }
  });

  it("tells the desktop's media controls what plays, and their Next and Previous change the channel", async () => {
    renderView();
    const channels = await screen.findByRole("region", { name: "Channels" });
    await waitFor(() => expect(within(channels).getByText("News Two")).toBeInTheDocument());
    const lastPlayed = () => channels.querySelector(".lt-row--selected .lt-row__name")?.textContent;
    const shown = () => bridge.calls.filter((c) => c.name === "media_session_update").at(-1)?.args;

    fireEvent.keyDown(window, { key: "PageDown" });
    await waitFor(() => expect(shown()).toMatchObject({ title: "News Two", canNext: true, canPrevious: true }));
    act(() => bridge.emit("media-control", { action: "next" }));
    await waitFor(() => expect(lastPlayed()).toBe("News One"));
    await waitFor(() => expect(shown()).toMatchObject({ title: "News One" }));
    act(() => bridge.emit("media-control", { action: "previous" }));
    await waitFor(() => expect(lastPlayed()).toBe("News Two"));
    act(() => bridge.emit("media-control", { action: "stop" }));
    await waitFor(() => expect(shown()).toEqual({ state: "stopped" }));
    expect(screen.getByText("Select a channel to start watching")).toBeInTheDocument();
  });

  it("shows the first channel of the auto-selected group with its name and its now and next", async () => {
    const original = liveGuide().loadChannelEpg;
    const now = Date.now();
    registerLiveGuide({
      loadChannelEpg: async (_source, key) =>
        key === "news.one"
          ? [
              { title: "Morning Bulletin", description: "", start: now - 60_000, end: now + 60_000 },
              { title: "Weather", description: "", start: now + 60_000, end: now + 120_000 },
            ]
          : [],
    });
    try {
      renderView();
      const player = await screen.findByTestId("video-player");
      const area = player.closest("section") as HTMLElement;
      await waitFor(() => expect(within(area).getByTestId("channel-info")).toHaveTextContent("News One"));
      await waitFor(() => expect(within(area).getByText("Morning Bulletin")).toBeInTheDocument());
      expect(within(area).getByText("Weather")).toBeInTheDocument();
      // The desktop's media controls: the channel with its logo, and the programme on air once it is known.
      await waitFor(() =>
        expect(bridge.calls.filter((c) => c.name === "media_session_update").at(-1)?.args).toMatchObject({
          title: "News One",
          artist: "Morning Bulletin",
          artUrl: "http://logos.example/news1.png",
        }),
      );
      expect(appStore.getState().recentlyWatched).toHaveLength(0); // shown, not started
    } finally {
      registerLiveGuide({ loadChannelEpg: original });
    }
  });

  it("opens the mini guide over the player with the group's programmes, and plays a channel from it", async () => {
    const now = Date.now();
    const programs = { "news.one": [{ title: "Evening Bulletin", start: now - 60_000, end: now + 3_600_000 }] };
    const scrolled = vi.fn();
    Element.prototype.scrollIntoView = scrolled; // not drawn by the test document
    epgMemory.getState().setCategoryCache("News", {
      category: "News",
      channelIds: ["news.one"],
      programs,
      cachedAt: now,
      isStale: false,
    });
    try {
      renderView();
      await screen.findByTestId("video-player");
      fireEvent.click(screen.getByRole("button", { name: "Guide" }));
      const guide = await screen.findByTestId("mini-guide");
      expect(within(guide).getByText("TV Guide")).toBeInTheDocument();
      await waitFor(() => expect(within(guide).getAllByText("Evening Bulletin").length).toBeGreaterThan(0));
      const newsTwo = within(guide).getByText("News Two").closest(".mg__row") as HTMLElement;
      expect(within(newsTwo).getAllByText("No Data")).toHaveLength(8);
      await waitFor(() => expect(scrolled).toHaveBeenCalled()); // the current row is brought into view
      fireEvent.click(within(guide).getByText("News Two"));
      await waitFor(() =>
        expect(document.querySelector(".lt-row--selected .lt-row__name")?.textContent).toBe("News Two"),
      );
      expect(appStore.getState().recentlyWatched[0]).toMatchObject({ name: "News Two" });
    } finally {
      epgMemory.getState().clearAllCache();
    }
  });

  it("plays the channel another view sends, in its group", async () => {
    renderView({
      playChannelId: "4",
      channelData: { id: "4", name: "Cartoons", group: "Kids", url: "http://streams.example/kids.m3u8" },
    });
    await waitFor(() =>
      expect(appStore.getState().recentlyWatched[0]).toMatchObject({ itemId: "4", name: "Cartoons" }),
    );
    const channels = screen.getByRole("region", { name: "Channels" });
    await waitFor(() => expect(within(channels).getByRole("heading", { name: "Kids" })).toBeInTheDocument());
    expect(await screen.findByTestId("video-player")).toBeInTheDocument();
  });

  it("keeps focus on the way in and out of theater mode instead of dropping it to the page", async () => {
    renderView({
      playChannelId: "4",
      channelData: { id: "4", name: "Cartoons", group: "Kids", url: "http://streams.example/kids.m3u8" },
    });
    await waitFor(() => expect(appStore.getState().recentlyWatched[0]).toMatchObject({ itemId: "4" }));
    const enter = await screen.findByTitle("Theater mode (press Escape to exit)");
    enter.focus();
    fireEvent.click(enter);
    const leave = await screen.findByRole("button", { name: "Show channel list" });
    expect(leave).toHaveFocus();

    fireEvent.click(leave);
    await waitFor(() => expect(screen.getByTitle("Theater mode (press Escape to exit)")).toHaveFocus());
  });
});
