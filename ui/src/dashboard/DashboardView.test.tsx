import { fireEvent, render, screen, within } from "@testing-library/react";
import { MemoryRouter, Route, Routes, useLocation } from "react-router-dom";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { appStore } from "../state/app-store";
import type { HistoryEntry, Playlist } from "../state/types";
import { installFakeBridge, type FakeBridge } from "../test/fake-bridge";
import { DashboardView } from "./DashboardView";

const KEY = "0123456789abcdef0123456789abcdef";
const source = { id: "p1", name: "Home Panel", type: "xtream", channelCount: 1200, expiry: "2027-01-10" } as Playlist;
const episode: HistoryEntry = {
  id: "h1",
  type: "series",
  itemId: 9,
  name: "Show - S02E05 - The Fifth",
  watchedAt: "2026-12-01T10:00:00Z",
  progress: 31,
  resumePosition: 1234,
  playlistId: "p1",
};

function Landing() {
  const location = useLocation();
  return <pre data-testid="landing">{JSON.stringify({ path: location.pathname, state: location.state })}</pre>;
}

function renderHome() {
  return render(
    <MemoryRouter initialEntries={["/"]}>
      <Routes>
        <Route path="/" element={<DashboardView />} />
        <Route path="*" element={<Landing />} />
      </Routes>
    </MemoryRouter>,
  );
}
const landing = () => JSON.parse(screen.getByTestId("landing").textContent ?? "{}");

let bridge: FakeBridge;
function withTmdb(answer: (url: string) => unknown) {
  bridge = installFakeBridge({ fetch_playlist: (args) => answer(String(args.url)) });
}

beforeEach(() => {
  vi.spyOn(console, "error").mockImplementation(() => {});
  withTmdb(() => {
    throw new Error("offline");
  });
  appStore.setState({
    playlists: [source],
    activePlaylistId: "p1",
    favorites: [],
    recentlyWatched: [episode, { ...episode, id: "h2", name: "Unknown" }],
    movies: [],
    series: [{ id: 9, series_id: 9, name: "Show", cover: "http://c/9.jpg" }],
  });
  appStore.getState().updateSettings({ tmdbApiKey: KEY });
});
afterEach(() => vi.restoreAllMocks());

describe("the dashboard", () => {
  it("without a source offers to add one", () => {
    appStore.setState({ playlists: [], activePlaylistId: null });
    renderHome();
    expect(screen.getByRole("heading", { name: "No Playlist Configured" })).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Add Playlist" }));
    expect(landing().path).toBe("/settings");
  });

  it("shows the source's figures with unlimited connections and no trending rows when TMDB fails", async () => {
    renderHome();
    const figures = within(screen.getByTestId("dashboard-figures"));
    expect(figures.getByText("Connections").nextSibling?.textContent).toBe("∞");
    expect(figures.getByText("Max Quality").nextSibling?.textContent).toBe("4K");
    expect(screen.getByTestId("dashboard-connections").textContent).toBe("∞");
    expect(screen.getByText("1,200 Channels")).toBeTruthy();
    expect(screen.getByText("January 10, 2027")).toBeTruthy();
    await vi.waitFor(() => expect(bridge.calls.some((c) => c.name === "fetch_playlist")).toBe(true));
    expect(screen.queryByText(/Trending/)).toBeNull();
    // Entries named "Unknown" are dropped on entering.
    expect(appStore.getState().recentlyWatched.map((e) => e.id)).toEqual(["h1"]);
  });

  it("plays an episode to continue from its marked season and episode at its position", () => {
    renderHome();
    const region = screen.getByRole("region", { name: "Continue Watching" });
    const row = within(region);
    // The series' cover from the store, not the entry's own image.
    expect(region.querySelector("img")?.getAttribute("src") ?? "").toContain("9.jpg");
    fireEvent.click(row.getByTitle(/^Play /));
    expect(landing()).toEqual({
      path: "/series",
      state: { openSeriesId: 9, autoPlaySeason: "2", autoPlayEpisode: "5", resumeProgress: 1234 },
    });
  });

  it("lists this week's trending titles and opens one as a search", async () => {
    withTmdb((url) =>
      JSON.stringify({
        results: url.includes("/trending/movie/")
          ? [{ id: 1, title: "Heat", vote_average: 7.94, release_date: "1995-12-15", poster_path: "/h.jpg" }]
          : [{ id: 2, name: "Dark", first_air_date: "2017-12-01" }],
      }),
    );
    renderHome();
    const movies = within(await screen.findByRole("region", { name: "Trending Movies This Week" }));
    expect(movies.getByText("7.9")).toBeTruthy();
    expect(movies.getByText("1995 · movie")).toBeTruthy();
    expect(screen.getByRole("region", { name: "Trending Shows This Week" })).toBeTruthy();
    fireEvent.click(movies.getByRole("button", { name: "Heat" }));
    expect(landing()).toEqual({ path: "/movies", state: { searchQuery: "Heat" } });
  });
});
