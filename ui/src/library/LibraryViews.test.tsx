import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { MemoryRouter, Route, Routes, useLocation } from "react-router-dom";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { appStore } from "../state/app-store";
import type { ContentKind, Favorite, HistoryEntry, Playlist } from "../state/types";
import { installFakeBridge } from "../test/fake-bridge";
import { FavoritesView } from "./FavoritesView";
import { HistoryView } from "./HistoryView";

const playlists = [
  { id: "p1", name: "Home Panel", type: "xtream" },
  { id: "p2", name: "Second", type: "m3u" },
] as Playlist[];

const fav = (id: string, type: ContentKind, fields: Partial<Favorite> = {}): Favorite => ({
  id,
  type,
  itemId: id,
  name: `Fav ${id}`,
  addedAt: "",
  playlistId: "p1",
  ...fields,
});
const seen = (id: string, type: ContentKind, fields: Partial<HistoryEntry> = {}): HistoryEntry => ({
  id,
  type,
  itemId: id,
  name: `Seen ${id}`,
  watchedAt: "2026-03-01T10:05:00Z",
  playlistId: "p1",
  ...fields,
});

/** Where the view navigated to, with the intent it sent. */
function Landing() {
  const location = useLocation();
  return <pre data-testid="landing">{JSON.stringify({ path: location.pathname, state: location.state })}</pre>;
}

function renderAt(path: "/favorites" | "/history") {
  return render(
    <MemoryRouter initialEntries={[path]}>
      <Routes>
        <Route path="/favorites" element={<FavoritesView />} />
        <Route path="/history" element={<HistoryView />} />
        <Route path="*" element={<Landing />} />
      </Routes>
    </MemoryRouter>,
  );
}

const landing = () => JSON.parse(screen.getByTestId("landing").textContent ?? "{}");
const cardNames = (testId: string) =>
  screen.queryAllByTestId(testId).map((card) => within(card).getByRole("heading", { level: 3 }).textContent);
const filterTo = (label: string) => fireEvent.click(screen.getByRole("radio", { name: label }));

beforeEach(() => {
  installFakeBridge({});
  appStore.setState({
    playlists,
    activePlaylistId: "p1",
    favorites: [],
    recentlyWatched: [],
    channels: [],
    movies: [],
    series: [],
  });
});
afterEach(() => vi.restoreAllMocks());

describe("Favorites view", () => {
  it("shows three sections in the store's order, filters by kind, and says when there is nothing", () => {
    appStore.setState({
      favorites: [
        fav("c1", "channel", { group: "News" }),
        fav("m1", "movie"),
        fav("s1", "series"),
        fav("c2", "channel"),
      ],
    });
    renderAt("/favorites");
    expect(screen.getAllByRole("region").map((r) => r.getAttribute("aria-label"))).toEqual([
      "Live TV Channels",
      "Movies",
      "TV Series",
    ]);
    expect(cardNames("favorite-card")).toEqual(["Fav c1", "Fav c2", "Fav m1", "Fav s1"]);
    expect(screen.getAllByText("Unknown Group")).toHaveLength(3);

    filterTo("Movies");
    expect(cardNames("favorite-card")).toEqual(["Fav m1"]);
    fireEvent.click(screen.getByRole("button", { name: "Remove Fav m1 from favorites" }));
    expect(appStore.getState().favorites.map((f) => f.id)).toEqual(["c1", "s1", "c2"]);
    expect(screen.getByText("No favorites found")).toBeInTheDocument();
    expect(screen.getByText("Add items to your favorites to see them here.")).toBeInTheDocument();
  });

  it("plays a favourite of another source in that source", () => {
    appStore.setState({ favorites: [fav("m1", "movie", { itemId: 11, playlistId: "p2" })] });
    renderAt("/favorites");
    expect(screen.getByText(/Second/)).toBeInTheDocument();
    fireEvent.click(screen.getByRole("button", { name: "Play Fav m1" }));
    expect(appStore.getState().activePlaylistId).toBe("p2");
    expect(landing()).toEqual({ path: "/movies", state: { playMovieId: 11 } });
  });

  it("moves a channel by keyboard among channels only", async () => {
    appStore.setState({
      favorites: [fav("c1", "channel"), fav("m1", "movie"), fav("c2", "channel"), fav("c3", "channel")],
    });
    // Lay the cards out in one row, 200 px apart, so that arrow keys find neighbours.
    vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockImplementation(function (this: HTMLElement) {
      const card = this.closest("li");
      const index = card ? [...card.parentElement!.children].indexOf(card) : 0;
      return DOMRect.fromRect({ x: index * 200, y: 0, width: 180, height: 120 });
    });
    renderAt("/favorites");
    const handle = screen.getByRole("button", { name: "Move Fav c3" });
    handle.focus();
    for (const key of ["Space", "ArrowLeft", "ArrowLeft", "Space"]) {
      await act(async () => {
        fireEvent.keyDown(handle, { code: key, key: key === "Space" ? " " : key });
        await new Promise((resolve) => setTimeout(resolve, 0));
      });
    }
    expect(appStore.getState().favorites.map((f) => f.id)).toEqual(["c3", "m1", "c1", "c2"]);
  });
});

describe("History view", () => {
  const history = [
    seen("c1", "channel", { logo: "http://img/c1.png" }),
    seen("m1", "movie", { progress: 1800, duration: 3600 }),
    seen("s1", "series", { itemId: 21, name: "Show - S01E02", progress: 40, resumePosition: 300 }),
    seen("m2", "movie", { itemId: 99 }),
  ];

  it("deletes exactly the entries selected under another filter", () => {
    appStore.setState({ recentlyWatched: history });
    renderAt("/history");
    filterTo("Movies");
    fireEvent.click(screen.getByRole("button", { name: "Select All" }));
    expect(screen.getByRole("button", { name: "Deselect All" })).toBeInTheDocument();
    filterTo("All");
    expect(screen.getByRole("button", { name: "Select All" })).toBeInTheDocument();
    fireEvent.click(screen.getByRole("button", { name: /Delete Selected \(2\)/ }));
    expect(appStore.getState().recentlyWatched.map((e) => e.id)).toEqual(["c1", "s1"]);
    expect(screen.queryByRole("button", { name: /Delete Selected/ })).toBeNull();

    // "Deselect All" empties the whole selection, shown or not.
    fireEvent.click(screen.getByRole("checkbox", { name: "Select Seen c1" }));
    fireEvent.click(screen.getByRole("checkbox", { name: "Select Show - S01E02" }));
    filterTo("Channels");
    fireEvent.click(screen.getByRole("button", { name: "Deselect All" }));
    expect(screen.queryByRole("button", { name: /Delete Selected/ })).toBeNull();
  });

  it("clears only after confirming", () => {
    appStore.setState({ recentlyWatched: history });
    renderAt("/history");
    fireEvent.click(screen.getByRole("button", { name: "Clear All History" }));
    const dialog = screen.getByTestId("confirm-dialog");
    expect(within(dialog).getByText("Clear Watch History")).toBeInTheDocument();
    expect(
      within(dialog).getByText(
        "Are you sure you want to permanently delete all watch history? This action cannot be undone.",
      ),
    ).toBeInTheDocument();
    fireEvent.click(within(dialog).getByRole("button", { name: "Cancel" }));
    expect(appStore.getState().recentlyWatched).toHaveLength(4);

    fireEvent.click(screen.getByRole("button", { name: "Clear All History" }));
    fireEvent.click(within(screen.getByTestId("confirm-dialog")).getByRole("button", { name: "Clear History" }));
    expect(appStore.getState().recentlyWatched).toEqual([]);
    expect(screen.getByText("No history found")).toBeInTheDocument();
    expect(screen.getByText("Start watching content to see it here.")).toBeInTheDocument();
    expect(screen.queryByRole("button", { name: "Clear All History" })).toBeNull();
  });

  it("shows the progress by duration and a favourite's image for a movie gone from the store", () => {
    appStore.setState({
      recentlyWatched: history,
      favorites: [fav("f", "movie", { itemId: 99, logo: "http://img/fav.png" })],
    });
    renderAt("/history");
    const movieCard = (name: string) =>
      screen.getAllByTestId("history-card").find((c) => c.textContent?.includes(name))!;
    expect(within(movieCard("Seen m1")).getByRole("progressbar")).toHaveAttribute("aria-valuenow", "50");
    expect(within(movieCard("Seen m2")).queryByRole("progressbar")).toBeNull();
    expect(within(movieCard("Seen m2")).getByRole("img")).toHaveAttribute("src", "http://img/fav.png");
  });

  it("resumes an episode at its position", () => {
    appStore.setState({ recentlyWatched: history });
    renderAt("/history");
    fireEvent.click(screen.getByRole("button", { name: "Play Show - S01E02" }));
    expect(landing()).toEqual({
      path: "/series",
      state: { openSeriesId: 21, autoPlaySeason: "1", autoPlayEpisode: "2", resumeProgress: 300 },
    });
  });
});
