import { cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { MemoryRouter, Route, Routes, useLocation } from "react-router-dom";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { appStore } from "../state/app-store";
import { epgMemory } from "../state/epg-memory";
import { installFakeBridge } from "../test/fake-bridge";
import { fakeShellState, shellHandlers } from "../test/fake-shell";
import { GuideView } from "./GuideView";

const HOUR = 3_600_000;

function renderView() {
  return render(
    <MemoryRouter initialEntries={["/epg"]}>
      <GuideView />
    </MemoryRouter>,
  );
}

describe("Guide view", () => {
  beforeEach(() => {
    installFakeBridge(shellHandlers(fakeShellState()));
    vi.spyOn(Element.prototype, "clientHeight", "get").mockReturnValue(600);
    vi.spyOn(Element.prototype, "clientWidth", "get").mockReturnValue(1200);
    for (const level of ["log", "info", "warn", "error", "debug"] as const)
      vi.spyOn(console, level).mockImplementation(() => {});
    // More than 50 channels with categories: the view takes the store's list as it is.
    const channels = [
      { name: "Silent TV", stream_id: 1, category_id: "1", category_name: "News" },
      { name: "News 24", stream_id: 2, epg_channel_id: "news24.uk", category_id: "1", category_name: "News" },
      ...Array.from({ length: 50 }, (_, i) => ({ name: `Kids ${i}`, stream_id: 100 + i, category_name: "Kids" })),
    ];
    appStore.setState({
      playlists: [{ id: "x1", name: "Panel", type: "xtream", server: "http://panel", username: "u", password: "p" }],
      activePlaylistId: "x1",
      channels,
    });
    // Ten past midnight: the programme on now began the day before, and still counts as live.
    vi.useFakeTimers({ toFake: ["Date"] });
    vi.setSystemTime(new Date(2026, 2, 14, 0, 10));
    const now = Date.now();
    epgMemory.getState().clearAllCache();
    epgMemory.getState().setCategoryCache("News", {
      category: "News",
      channelIds: ["news24.uk"],
      programs: {
        "news24.uk": [
          { id: "n1", title: "Headlines", description: "The day's news", start: now - HOUR / 2, end: now + HOUR / 2 },
          { id: "n2", title: "Weather", description: "", start: now + HOUR / 2, end: now + HOUR },
        ],
      },
      cachedAt: now,
      isStale: false,
    });
  });

  afterEach(() => {
    cleanup();
    vi.useRealTimers();
    vi.restoreAllMocks();
    window.localStorage.clear();
  });

  it("opens a stored grid mode as the timeline, with a block across the day for a channel without programmes", async () => {
    window.localStorage.setItem("epg_view_mode", "grid");
    renderView();
    const timeline = await screen.findByTestId("guide-timeline");
    expect(within(timeline).getByText("No Information")).toHaveAttribute("title", "EPG data not available");
    expect(within(timeline).getByText("Headlines")).toBeInTheDocument();
    expect(within(timeline).getByRole("button", { name: "Set reminder (5 min before)" })).toBeInTheDocument();
    expect(screen.getByRole("button", { name: /^News\s*2$/ })).toBeInTheDocument();
    expect(screen.getByRole("heading", { level: 1, name: "TV Guide" })).toHaveClass("visually-hidden");
  });

  it("widens and narrows the channel column from the keyboard, with one handle for every row", async () => {
    renderView();
    const timeline = await screen.findByTestId("guide-timeline");
    const [handle, ...others] = within(timeline).getAllByRole("separator", { name: "Resize channels" });
    expect(others).toEqual([]);
    expect(handle).toHaveAttribute("tabindex", "0");
    const cellWidths = () =>
      new Set([...timeline.querySelectorAll<HTMLElement>(".gv-row__channel")].map((c) => c.style.width));
    for (const [key, shiftKey, width] of [
      ["ArrowRight", false, "270px"],
      ["ArrowLeft", true, "220px"],
      ["End", false, "500px"],
      ["Home", false, "200px"],
    ] as const) {
      fireEvent.keyDown(handle, { key, shiftKey });
      expect(cellWidths()).toEqual(new Set([width]));
    }
  });

  it("lists what runs now and the next four hours, and remembers the mode", async () => {
    renderView();
    fireEvent.click(await screen.findByRole("button", { name: /List View/ }));
    const list = await screen.findByTestId("guide-list");
    expect(within(list).getByText("No EPG data available")).toBeInTheDocument();
    expect(within(list).getByText("LIVE NOW")).toBeInTheDocument();
    fireEvent.click(within(list).getByRole("button", { name: /NEXT 4 HOURS/ }));
    expect(within(list).getByText("Weather")).toBeInTheDocument();
    expect(within(list).getByText("30m")).toBeInTheDocument();
    expect(window.localStorage.getItem("epg_view_mode")).toBe("list");
  });

  it("narrows the category by programme titles", async () => {
    renderView();
    await screen.findByTestId("guide-timeline");
    fireEvent.change(screen.getByPlaceholderText("Search programs..."), { target: { value: "headl" } });
    expect(screen.queryByText("Silent TV")).not.toBeInTheDocument();
    expect(screen.getByText("News 24")).toBeInTheDocument();
  });

  it("leaves the timeline where the user scrolled it when the view draws again", async () => {
    renderView();
    const timeline = await screen.findByTestId("guide-timeline");
    await waitFor(() => expect(within(timeline).getByText("Headlines")).toBeInTheDocument());
    timeline.scrollLeft = 2_000;
    // Typing in the search draws the view again; its channels stay the same.
    fireEvent.change(screen.getByPlaceholderText("Search programs..."), { target: { value: "news" } });
    expect(timeline.scrollLeft).toBe(2_000);
  });

  describe("on a channel whose archive keeps 3 days", () => {
    // Noon, so that the hour before and after stay on the same day.
    const noon = new Date(2026, 2, 15, 12, 0).getTime();
    const programme = (id: string, title: string, from: number, to: number) => ({
      id,
      title,
      description: "",
      start: noon + from * HOUR,
      end: noon + to * HOUR,
    });

    function IntentOf() {
      return <output data-testid="intent">{JSON.stringify(useLocation().state)}</output>;
    }
    function renderWithLiveTv() {
      render(
        <MemoryRouter initialEntries={["/epg"]}>
          <Routes>
            <Route path="/epg" element={<GuideView />} />
            <Route path="/live-tv" element={<IntentOf />} />
          </Routes>
        </MemoryRouter>,
      );
    }
    const intent = () => JSON.parse(screen.getByTestId("intent").textContent ?? "null");

    beforeEach(() => {
      vi.useFakeTimers({ toFake: ["Date"] });
      vi.setSystemTime(noon);
      const news = appStore.getState().channels.find((c) => c.stream_id === 2)!;
      appStore.setState({
        channels: appStore
          .getState()
          .channels.map((c) => (c === news ? { ...c, tv_archive: 1, tv_archive_duration: "3" } : c)),
      });
      epgMemory.getState().setCategoryCache("News", {
        category: "News",
        channelIds: ["news24.uk"],
        programs: {
          "news24.uk": [
            programme("m", "Morning", -2, -1),
            programme("h", "Headlines", -1, 1),
            programme("w", "Weather", 1, 2),
          ],
        },
        cachedAt: noon,
        isStale: false,
      });
    });
    afterEach(() => vi.useRealTimers());

    it("marks the ended and the running programme in the timeline; a click plays it from its start", async () => {
      renderWithLiveTv();
      const timeline = await screen.findByTestId("guide-timeline");
      // The category's programmes are read again after the first draw.
      await waitFor(() =>
        expect([...timeline.querySelectorAll(".gv-block--catchup")].map((b) => b.textContent)).toEqual([
          "Morning",
          "Headlines",
        ]),
      );
      fireEvent.click(within(timeline).getByText("Morning"));
      expect(intent()).toMatchObject({
        playChannelId: 2,
        channelData: { name: "News 24", tv_archive: 1 },
        catchUp: { title: "Morning", start: noon - 2 * HOUR, end: noon - HOUR },
      });
    });

    it("offers the running programme from its start and the ended ones in the list", async () => {
      window.localStorage.setItem("epg_view_mode", "list");
      renderWithLiveTv();
      const list = await screen.findByTestId("guide-list");
      expect(await within(list).findAllByRole("button", { name: /From start/ })).toHaveLength(1);
      fireEvent.click(within(list).getByRole("button", { name: /CATCH-UP \(1 programs\)/ }));
      fireEvent.click(within(list).getByTitle("Watch from the start (catch-up): Morning"));
      expect(intent().catchUp).toEqual({ title: "Morning", start: noon - 2 * HOUR, end: noon - HOUR });
    });
  });
});
