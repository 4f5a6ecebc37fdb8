// The parental lock at every entry point: with the lock on, an item of a
// locked category is hidden by every list and refused by every way of
// opening it, while an item of an open category beside it stays offered.
import { act, cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import type { ReactElement } from "react";
import { MemoryRouter, Route, Routes } from "react-router-dom";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { DashboardView } from "./dashboard/DashboardView";
import { GlobalSearch } from "./frame/search/GlobalSearch";
import { SHOW_TOAST_EVENT } from "./frame/toasts/toast";
import { FavoritesView } from "./library/FavoritesView";
import { HistoryView } from "./library/HistoryView";
import { forgetCachedChannels } from "./live/live-content";
import { resetLiveViewCache } from "./live/live-view-cache";
import { LiveTvView } from "./live/LiveTvView";
import { MoviesView } from "./movies/MoviesView";
import { MultiView } from "./multiview/MultiView";
import { SeriesView } from "./series/SeriesView";
import { appStore } from "./state/app-store";
import { defaultMultiViewSlots } from "./state/defaults";
import type { Favorite, HistoryEntry, MultiViewSlot, Playlist } from "./state/types";
import { installFakeBridge, type FakeBridge } from "./test/fake-bridge";
import { coreEntries, m3uSourceHandlers } from "./test/core-m3u-sources";
import { fakeShellState, shellHandlers } from "./test/fake-shell";

const PLAYLIST = coreEntries([
  { name: "News One", url: "http://streams.example/news1.ts", group: "News" },
  { name: "Cartoons", url: "http://streams.example/kids.ts", group: "Kids" },
]);
const source: Playlist = { id: "m1", name: "My List", type: "m3u", url: "" };
const NOW = Date.now();

// The group "Kids" (an M3U group title) and the movie category "77" are locked.
const open = { itemId: "1", name: "News One", group: "News", url: "http://streams.example/news1.ts" };
const locked = { itemId: "2", name: "Cartoons", group: "Kids", url: "http://streams.example/kids.ts" };
const favorite = (fields: typeof open): Favorite => ({
  id: `f${fields.itemId}`,
  type: "channel",
  addedAt: "",
  playlistId: source.id,
  ...fields,
});
const seen = (fields: Partial<HistoryEntry> & Pick<HistoryEntry, "itemId" | "type">): HistoryEntry => ({
  id: `h${fields.type}${fields.itemId}`,
  watchedAt: new Date(NOW).toISOString(),
  playlistId: source.id,
  ...fields,
});
const movie = (id: number, name: string, category: string) => ({
  id,
  stream_id: id,
  name,
  category_id: category,
  added: String(Math.floor(NOW / 1000) - 3600),
});
const slot = (id: number, channel: MultiViewSlot["channel"]): MultiViewSlot => ({ id, channel, isMuted: id !== 0 });

function at(path: string, element: ReactElement, state?: Record<string, unknown>) {
  const [pathname, search = ""] = path.split("?");
  return render(
    <MemoryRouter initialEntries={[{ pathname, search: search ? `?${search}` : "", state }]}>
      <Routes>
        <Route path="*" element={element} />
      </Routes>
    </MemoryRouter>,
  );
}

interface EntryPoint {
  /** Renders the entry point with the store already holding the locked item and an open one. */
  show(): Promise<void> | void;
  /** The open item is offered (so the check below cannot pass on an empty screen). */
  offersOpen(): Promise<void> | void;
  /** The locked item is hidden, or its opening was refused. */
  keepsLockedClosed(): Promise<void> | void;
}

const absent = (name: string) => expect(screen.queryByText(name)).toBeNull();
const listed = async (name: string) => expect(await screen.findByText(name)).toBeInTheDocument();
const channelsRegion = () => screen.findByRole("region", { name: "Channels" });

const ENTRY_POINTS: [string, "hides" | "refuses", EntryPoint][] = [
  [
    "the Favorites view",
    "hides",
    {
      show: () => void at("/favorites", <FavoritesView />),
      offersOpen: () => listed("News One"),
      keepsLockedClosed: () => absent("Cartoons"),
    },
  ],
  [
    "the History view",
    "hides",
    {
      show: () => {
        appStore.setState({ favorites: [] });
        at("/history", <HistoryView />);
      },
      offersOpen: () => listed("News One"),
      keepsLockedClosed: () => absent("Cartoons"),
    },
  ],
  [
    "the dashboard's Continue Watching and Recently Added Movies",
    "hides",
    {
      show: () => void at("/", <DashboardView />),
      offersOpen: async () => {
        expect(await screen.findAllByText("Heat")).toHaveLength(2);
      },
      keepsLockedClosed: () => absent("Locked Film"),
    },
  ],
  [
    "the global search",
    "hides",
    {
      show: async () => {
        appStore.setState({
          isSearchOpen: true,
          channels: [
            { stream_id: 1, id: "1", name: "Toon News", group: "News" },
            { stream_id: 2, id: "2", name: "Toon Kids", group: "Kids" },
          ],
        });
        at("/", <GlobalSearch />);
        fireEvent.change(await screen.findByPlaceholderText("Search channels, movies and series..."), {
          target: { value: "toon" },
        });
      },
      offersOpen: () => listed("Toon News"),
      keepsLockedClosed: () => absent("Toon Kids"),
    },
  ],
  [
    "Live TV's Favorites",
    "hides",
    {
      show: () => void at("/live-tv", <LiveTvView />),
      offersOpen: async () => {
        const channels = await channelsRegion();
        await waitFor(() =>
          expect(within(channels).getByRole("heading", { name: "⭐ Favorites" })).toBeInTheDocument(),
        );
        expect(within(channels).getByText("News One")).toBeInTheDocument();
      },
      keepsLockedClosed: async () => expect(within(await channelsRegion()).queryByText("Cartoons")).toBeNull(),
    },
  ],
  [
    "Live TV's Recent",
    "hides",
    {
      show: async () => {
        appStore.setState({ favorites: [] });
        at("/live-tv", <LiveTvView />);
        fireEvent.click(await screen.findByRole("option", { name: /Recent/ }));
      },
      offersOpen: async () => {
        const channels = await channelsRegion();
        await waitFor(() =>
          expect(within(channels).getByRole("heading", { name: "🕒 Recently Watched" })).toBeInTheDocument(),
        );
        expect(within(channels).getByText("News One")).toBeInTheDocument();
      },
      keepsLockedClosed: async () => expect(within(await channelsRegion()).queryByText("Cartoons")).toBeNull(),
    },
  ],
  [
    "a navigation intent playing from History or Favorites",
    "refuses",
    {
      show: () =>
        void at("/live-tv", <LiveTvView />, {
          playChannelId: locked.itemId,
          channelData: { id: locked.itemId, name: locked.name, group: locked.group, url: locked.url },
        }),
      // The view is ready: its open group is offered.
      offersOpen: async () => expect(await screen.findByRole("option", { name: /^News\s*\d*$/ })).toBeInTheDocument(),
      keepsLockedClosed: async () => {
        await waitFor(() => expect(toasts()).toHaveLength(1));
        expect(document.querySelector("video")).toBeNull();
      },
    },
  ],
  [
    "the playChannelId query (a search result or a link)",
    "refuses",
    {
      show: () => void at(`/live-tv?playChannelId=${locked.itemId}`, <LiveTvView />),
      // The view is ready: its open group is offered.
      offersOpen: async () => expect(await screen.findByRole("option", { name: /^News\s*\d*$/ })).toBeInTheDocument(),
      keepsLockedClosed: async () => {
        await waitFor(() => expect(toasts()).toHaveLength(1));
        expect(document.querySelector("video")).toBeNull();
      },
    },
  ],
  [
    "a navigation intent playing a movie (Continue Watching, History)",
    "refuses",
    {
      show: () => void at("/movies", <MoviesView />, { playMovieId: 8, resumeProgress: 600 }),
      // The view took the request and told why it refused it.
      offersOpen: () => waitFor(() => expect(toasts()).toHaveLength(1)),
      keepsLockedClosed: () => {
        expect(bridge.calls.some((c) => c.name === "play_in_native_player")).toBe(false);
        expect(document.querySelector("video")).toBeNull();
      },
    },
  ],
  [
    "a navigation intent opening a series (Favorites, search)",
    "refuses",
    {
      show: () => {
        appStore.setState({
          series: [
            { id: 5, series_id: 5, name: "Locked Show", category_id: "77" },
            { id: 6, series_id: 6, name: "Open Show", category_id: "12" },
          ],
        });
        at("/series", <SeriesView />, { openSeriesId: 5 });
      },
      offersOpen: () => waitFor(() => expect(toasts()).toHaveLength(1)),
      keepsLockedClosed: () => absent("Locked Show"),
    },
  ],
  [
    "a restored Multi-view slot",
    "hides",
    {
      show: () => {
        appStore.setState({
          multiViewSlots: [
            slot(0, { id: "2", stream_id: "2", name: "Cartoons", group: "Kids", url: locked.url }),
            slot(1, { id: "1", stream_id: "1", name: "News One", group: "News", url: open.url }),
            ...defaultMultiViewSlots().slice(2),
          ],
        });
        at("/multiview", <MultiView />);
      },
      offersOpen: () => expect(screen.getByTestId("multiview-slot-1").querySelector("video")).not.toBeNull(),
      keepsLockedClosed: () => {
        const restored = screen.getByTestId("multiview-slot-0");
        expect(restored.querySelector("video")).toBeNull();
        expect(restored.dataset.locked).toBe("true");
      },
    },
  ],
];

let raised: unknown[] = [];
const toasts = () => raised;
const onToast = (event: Event) => raised.push((event as CustomEvent).detail);

let bridge: FakeBridge;

describe("the parental lock at every entry point", () => {
  beforeEach(() => {
    resetLiveViewCache(null);
    forgetCachedChannels();
    raised = [];
    window.addEventListener(SHOW_TOAST_EVENT, onToast);
    bridge = installFakeBridge({
      ...shellHandlers(fakeShellState()),
      ...m3uSourceHandlers({ [source.id]: PLAYLIST }),
      get_proxy_url: ({ originalUrl }) => `http://127.0.0.1:5000/stream?url=${encodeURIComponent(String(originalUrl))}`,
      fetch_playlist: () => {
        throw new Error("offline");
      },
    });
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
      favorites: [favorite(locked), favorite(open)],
      recentlyWatched: [
        seen({ type: "channel", ...locked }),
        seen({ type: "channel", ...open }),
        seen({ type: "movie", itemId: 8, name: "Locked Film", categoryId: "77", progress: 600 }),
        seen({ type: "movie", itemId: 9, name: "Heat", categoryId: "12", progress: 600 }),
      ],
      channels: [],
      movies: [movie(8, "Locked Film", "77"), movie(9, "Heat", "12")],
      series: [],
      contentFilters: {},
      multiViewSlots: defaultMultiViewSlots(),
      isSearchOpen: false,
      parentalPin: null,
      lockedCategories: ["Kids", "77"],
      isParentalLocked: true,
    });
  });

  afterEach(() => {
    cleanup();
    window.removeEventListener(SHOW_TOAST_EVENT, onToast);
    bridge.restore();
    vi.restoreAllMocks();
  });

  it.each(ENTRY_POINTS)("%s %s a locked item", async (_name, _how, entry) => {
    await entry.show();
    await entry.offersOpen();
    await entry.keepsLockedClosed();
    // Nothing of the locked category played: its history entry was not touched.
    const kept = appStore.getState().recentlyWatched.find((e) => e.name === "Cartoons");
    expect(kept?.watchedAt).toBe(new Date(NOW).toISOString());
  });

  it("locking while a locked group is open and one of its channels plays: the list and the player let go of it", async () => {
    appStore.setState({ favorites: [], isParentalLocked: false });
    at("/live-tv", <LiveTvView />);
    fireEvent.click(await screen.findByRole("option", { name: /Kids/ }));
    const channels = await channelsRegion();
    fireEvent.click(await within(channels).findByText("Cartoons"));
    await waitFor(() => expect(document.querySelector("video")).not.toBeNull());

    act(() => appStore.getState().toggleParentalLock(true));
    await waitFor(() => expect(within(channels).queryByText("Cartoons")).toBeNull());
    await waitFor(() => expect(document.querySelector("video")).toBeNull());
    expect(screen.queryByRole("option", { name: /Kids/ })).toBeNull();
  });
});
