import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { SHOW_TOAST_EVENT } from "../../frame/toasts/toast";
import { appStore } from "../../state/app-store";
import { installFakeBridge, type FakeBridge } from "../../test/fake-bridge";
import { ContentFiltersTab } from "./ContentFiltersTab";

let toasts: string[];
const onToast = (e: Event) => toasts.push((e as CustomEvent).detail.message);
let bridge: FakeBridge | null = null;

const m3u = { id: "m", name: "Home", type: "m3u" as const, url: "http://h/list.m3u" };
const xtream = { id: "x", name: "Panel", type: "xtream" as const, server: "http://p", username: "u", password: "pw" };

const filters = (id: string) => appStore.getState().getPlaylistFilters(id);
const tile = (name: string) => screen.getByRole("button", { name: new RegExp(`^${name}`) });
const tileNames = () => Array.from(document.querySelectorAll(".content-tile__name"), (n) => n.textContent);

beforeEach(() => {
  toasts = [];
  window.addEventListener(SHOW_TOAST_EVENT, onToast);
  appStore.setState({
    playlists: [m3u, xtream],
    activePlaylistId: "m",
    contentFilters: {},
    channels: [
      { stream_id: 1, name: "BBC One HD", group: "UK" },
      { stream_id: 2, name: "Cartoons", group: "Kids" },
      { stream_id: 3, name: "BBC One", group: "UK" },
      { stream_id: 4, name: "Loose" },
    ],
    movies: [
      { id: 1, stream_id: 1, name: "A", category_id: "Drama" },
      { id: 2, stream_id: 2, name: "B", category_id: "Action" },
    ],
    series: [],
  });
});
afterEach(() => {
  window.removeEventListener(SHOW_TOAST_EVENT, onToast);
  bridge?.restore();
  bridge = null;
  vi.useRealTimers();
});

describe("the content manager", () => {
  it("lists an M3U source's groups, toggles, filters and searches them", () => {
    render(<ContentFiltersTab onUpdateGuide={() => {}} />);
    expect(tileNames()).toEqual(["General", "Kids", "UK"]);
    fireEvent.click(tile("Kids"));
    expect(filters("m").hiddenCategories).toEqual(["Kids"]);
    fireEvent.click(screen.getByRole("radio", { name: "Hidden" }));
    expect(tileNames()).toEqual(["Kids"]);
    fireEvent.click(screen.getByRole("radio", { name: "Visible" }));
    expect(tileNames()).toEqual(["General", "UK"]);
    fireEvent.change(screen.getByPlaceholderText("Search live categories..."), { target: { value: "zz" } });
    expect(screen.getByText("No categories found matching your search.")).toBeInTheDocument();
  });

  it("offers its kinds as tabs: selected (not checked), each with its panel, one tab stop moved by the arrows", () => {
    render(<ContentFiltersTab onUpdateGuide={() => {}} />);
    const tabs = within(screen.getByRole("tablist", { name: "Content" })).getAllByRole("tab");
    expect(tabs.map((t) => [t.textContent, t.getAttribute("aria-selected"), t.tabIndex])).toEqual([
      ["Live TV", "true", 0],
      ["Movies", "false", -1],
      ["Series", "false", -1],
      ["Cleanup", "false", -1],
    ]);
    expect(tabs.filter((t) => t.hasAttribute("aria-checked"))).toEqual([]);
    expect(screen.getByRole("tabpanel", { name: "Live TV" })).toContainElement(screen.getByTestId("content-live"));

    fireEvent.keyDown(tabs[0], { key: "ArrowRight" });
    expect(screen.getByRole("tab", { name: "Movies" })).toHaveAttribute("aria-selected", "true");
    expect(screen.getByRole("tab", { name: "Movies" })).toHaveFocus();
    expect(screen.getByRole("tabpanel", { name: "Movies" })).toContainElement(screen.getByTestId("content-movies"));
  });

  it("hides only the listed movie values of an M3U source and shows them all again", () => {
    appStore.getState().toggleVodCategoryVisibility("m", "Elsewhere");
    render(<ContentFiltersTab onUpdateGuide={() => {}} />);
    fireEvent.click(screen.getByRole("tab", { name: "Movies" }));
    fireEvent.click(screen.getByRole("button", { name: /Hide All/ }));
    expect(filters("m").hiddenVodCategories).toEqual(["Elsewhere", "Action", "Drama"]);
    expect(filters("m").hiddenCategories).toEqual([]);
    fireEvent.click(screen.getByRole("button", { name: /Show All/ }));
    expect(filters("m").hiddenVodCategories).toEqual([]);
  });

  it("resets every list of the active source after confirmation", () => {
    const s = appStore.getState();
    s.toggleCategoryVisibility("m", "UK");
    s.hideChannel("m", "4");
    s.toggleCategoryVisibility("x", "9");
    render(<ContentFiltersTab onUpdateGuide={() => {}} />);
    fireEvent.click(screen.getByRole("button", { name: /Reset All Filters/ }));
    fireEvent.click(within(screen.getByRole("dialog")).getByRole("button", { name: "Reset Filters" }));
    expect(filters("m")).toEqual({
      hiddenCategories: [],
      hiddenVodCategories: [],
      hiddenSeriesCategories: [],
      hiddenChannels: [],
    });
    expect(filters("x").hiddenCategories).toEqual(["9"]);
  });

  it("fetches an Xtream source's categories and offers the guide update after Show All", async () => {
    bridge = installFakeBridge({
      authenticate_xtream: () => ({ user_info: { auth: 1 } }),
      get_series_categories: () => [],
      get_live_categories: () => [
        { category_id: 10, category_name: "News" },
        { category_id: 11, category_name: "Sports" },
        { category_id: 12, category_name: "Kids" },
      ],
    });
    appStore.setState({ activePlaylistId: "x" });
    const onUpdateGuide = vi.fn();
    render(<ContentFiltersTab onUpdateGuide={onUpdateGuide} />);
    expect(screen.getByText("Loading live categories from provider...")).toBeInTheDocument();
    expect(await screen.findByRole("button", { name: /^Sports/ })).toBeInTheDocument();
    fireEvent.click(tile("News"));
    vi.useFakeTimers();
    fireEvent.click(screen.getByRole("button", { name: /Show All/ }));
    expect(screen.queryByRole("dialog")).toBeNull(); // asked half a second later
    await act(async () => vi.advanceTimersByTime(500));
    const prompt = screen.getByRole("dialog");
    expect(prompt).toHaveTextContent("You now have 3 visible categories (out of 3 total).");
    fireEvent.click(within(prompt).getByRole("button", { name: "Update TV Guide" }));
    expect(onUpdateGuide).toHaveBeenCalledTimes(1);
    vi.useRealTimers();
    fireEvent.click(screen.getByRole("tab", { name: "Series" }));
    expect(await screen.findByText("No categories found.")).toBeInTheDocument();
    fireEvent.click(screen.getByRole("tab", { name: "Live TV" }));
    expect(screen.getByRole("button", { name: /^Sports/ })).toBeInTheDocument(); // fetched once per visit
    expect(bridge.calls.filter((c) => c.name === "get_live_categories")).toHaveLength(1);
  });

  it("finds duplicate channels and hides all but the first of each set", () => {
    render(<ContentFiltersTab onUpdateGuide={() => {}} />);
    fireEvent.click(screen.getByRole("tab", { name: "Cleanup" }));
    fireEvent.click(screen.getByRole("button", { name: "Scan for Duplicates" }));
    expect(screen.getByText("Found 1 duplicate sets")).toBeInTheDocument();
    expect(screen.getByText("Found 2 instances")).toBeInTheDocument();
    expect(screen.getByText("Will keep 1, hide 1")).toBeInTheDocument();
    fireEvent.click(screen.getByRole("button", { name: "Hide All Duplicates" }));
    expect(filters("m").hiddenChannels).toEqual(["3"]);
    expect(toasts.at(-1)).toBe("Hid 1 duplicate channels.");

    act(() => appStore.setState({ channels: [] }));
    fireEvent.click(screen.getByRole("button", { name: "Scan for Duplicates" }));
    expect(toasts.at(-1)).toBe(
      "No channels loaded. Please go to the Live TV section first to load your playlist channels.",
    );
  });
});
