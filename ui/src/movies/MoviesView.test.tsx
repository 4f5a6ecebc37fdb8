import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { MemoryRouter } from "react-router-dom";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { routeFocusTarget } from "../frame/layout/use-route-focus";
import { MoviesView } from "./MoviesView";
import { appStore } from "../state/app-store";
import { CommandFailure, installFakeBridge, type CommandHandler, type FakeBridge } from "../test/fake-bridge";
import { CATALOGUE_COMMANDS, prepareCatalogueDom, relayed, XTREAM_SOURCE } from "../test/catalogue-view";

const source = XTREAM_SOURCE;

const CATEGORIES = [
  { category_id: "10", category_name: "Action" },
  { category_id: "20", category_name: "Drama" },
  { category_id: "30", category_name: "Empty" },
];
const stream = (id: number, name: string, category: string, rating = 0) => ({
  stream_id: id,
  name,
  category_id: category,
  rating,
  stream_icon: "",
  container_extension: "mkv",
  added: String(1000 + id),
});
const STREAMS: Record<string, object[]> = {
  "10": [stream(1, "Alpha", "10", 6.5), stream(2, "Zulu", "10"), stream(3, "Mike", "10")],
  "20": [stream(4, "Drama One", "20")],
  "30": [],
};

function renderView(state?: Record<string, unknown>) {
  return render(
    <MemoryRouter initialEntries={[{ pathname: "/movies", state }]}>
      <MoviesView />
    </MemoryRouter>,
  );
}

const streamCalls = (bridge: FakeBridge) =>
  bridge.calls.filter((c) => c.name === "get_vod_streams").map((c) => c.args.categoryId);
const grid = () => screen.getByTestId("movie-grid");
const titles = () =>
  within(grid())
    .getAllByRole("heading", { level: 3 })
    .map((h) => h.textContent);

describe("Movies view", () => {
  let bridge: FakeBridge;
  const handlers = (extra: Record<string, CommandHandler> = {}) =>
    installFakeBridge({
      get_vod_categories: () => CATEGORIES,
      get_vod_streams: ({ categoryId }) => (categoryId ? STREAMS[String(categoryId)] : Object.values(STREAMS).flat()),
      ...CATALOGUE_COMMANDS,
      fetch_playlist: ({ url }) =>
        String(url).includes("get_vod_info")
          ? JSON.stringify({ info: { plot: "A heist.", director: "Michael Mann", cast: "Al, Bob", genre: "Crime" } })
          : "[]",
      ...extra,
    });

  beforeEach(() => {
    prepareCatalogueDom();
    bridge = handlers();
    appStore.setState({
      playlists: [source],
      activePlaylistId: source.id,
      movies: [],
      vodCategories: [],
      favorites: [],
      recentlyWatched: [],
      isNativePlaying: false,
    });
  });

  afterEach(() => {
    bridge.restore();
    vi.restoreAllMocks();
  });

  it("opens on the first genre, fetches each genre once, and Refresh Content fetches again", async () => {
    renderView();
    await waitFor(() => expect(titles()).toEqual(["Alpha", "Zulu", "Mike"]));
    const panel = screen.getByRole("complementary", { name: "Categories" });
    expect(within(panel).getByText("Genres (3)")).toBeInTheDocument();

    fireEvent.click(within(panel).getByText("Drama"));
    await waitFor(() => expect(titles()).toEqual(["Drama One"]));
    fireEvent.click(within(panel).getByText("Action"));
    await waitFor(() => expect(titles()).toEqual(["Alpha", "Zulu", "Mike"]));
    // A genre with no movies is asked once, not again on every store write.
    fireEvent.click(within(panel).getByText("Empty"));
    expect(await screen.findByText("No movies found in this category.")).toBeInTheDocument();
    expect(streamCalls(bridge)).toEqual(["10", "20", "30"]);
    expect(appStore.getState().movies.map((m) => m.name)).toEqual(["Alpha", "Zulu", "Mike", "Drama One"]);
    // The store holds only the genres seen so far: All Movies fetches the whole catalogue, once.
    STREAMS["40"] = [stream(5, "Uncategorised", "40")];
    fireEvent.click(within(panel).getByRole("button", { name: "All Movies" }));
    await waitFor(() => expect(titles()).toEqual(["Alpha", "Zulu", "Mike", "Drama One", "Uncategorised"]));
    fireEvent.click(within(panel).getByText("Action"));
    fireEvent.click(within(panel).getByRole("button", { name: "All Movies" }));
    expect(streamCalls(bridge)).toEqual(["10", "20", "30", null]);
    delete STREAMS["40"];

    fireEvent.click(screen.getByRole("button", { name: /Refresh Content/ }));
    await waitFor(() => expect(titles()).toEqual(["Alpha", "Zulu", "Mike"]));
    expect(streamCalls(bridge)).toEqual(["10", "20", "30", null, "10"]);
  });

  it("sorts by name descending, Z before A, and remembers the order at once", async () => {
    renderView();
    await waitFor(() => expect(titles()).toHaveLength(3));
    fireEvent.change(screen.getByRole("combobox", { name: "Sort by" }), { target: { value: "name" } });
    expect(titles()).toEqual(["Zulu", "Mike", "Alpha"]);
    fireEvent.click(screen.getByRole("button", { name: "Descending" }));
    expect(titles()).toEqual(["Alpha", "Mike", "Zulu"]);
    expect([localStorage.getItem("moviesSortBy"), localStorage.getItem("moviesSortOrder")]).toEqual(["name", "asc"]);
    expect(screen.getByRole("heading", { level: 1, name: "Movies" })).toHaveClass("visually-hidden");
  });

  it("shows the panel's details without an OMDb key, with the movie's own rating", async () => {
    renderView();
    await waitFor(() => expect(titles()).toHaveLength(3));
    fireEvent.click(within(grid()).getByRole("button", { name: "Alpha" }));
    const details = await screen.findByRole("dialog", { name: "Alpha" });
    await waitFor(() => expect(within(details).getByText("A heist.")).toBeInTheDocument());
    expect(within(details).getByText("Michael Mann")).toBeInTheDocument();
    expect(within(details).getByText("Al, Bob")).toBeInTheDocument();
    expect(within(details).getByText("⭐ 6.5/10")).toBeInTheDocument();
    expect(bridge.calls.some((c) => String(c.args.url ?? "").includes("omdb"))).toBe(false);
    fireEvent.click(screen.getByTestId("movie-details-backdrop"));
    expect(screen.queryByRole("dialog", { name: "Alpha" })).not.toBeInTheDocument();
  });

  it("opens a movie from the keyboard: its poster is a button named by the title, holding no other control", async () => {
    const user = userEvent.setup();
    renderView();
    await waitFor(() => expect(titles()).toHaveLength(3));
    const poster = within(grid()).getByRole("button", { name: "Alpha" });
    expect(within(poster).queryAllByRole("button")).toEqual([]);
    poster.focus();
    await user.keyboard(" ");
    expect(await screen.findByRole("dialog", { name: "Alpha" })).toBeInTheDocument();
  });

  it("gives the search field the focus when the view is opened from another", async () => {
    const { container } = renderView();
    await waitFor(() => expect(titles()).toHaveLength(3));
    expect(routeFocusTarget(container)).toBe(screen.getByRole("textbox", { name: "Search movies" }));
  });

  it("puts OMDb's details first when the user has a key", async () => {
    const settings = appStore.getState().settings;
    appStore.setState({ settings: { ...settings, omdbApiKey: "1a2b3c4d" } });
    bridge.restore();
    bridge = handlers({
      fetch_playlist: ({ url }) => {
        const address = String(url);
        if (address.includes("get_vod_info"))
          return JSON.stringify({ info: { plot: "Source plot", director: "Source" } });
        const query = new URL(address).searchParams;
        return JSON.stringify(
          query.get("t") === "Alpha" && query.get("apikey") === "1a2b3c4d"
            ? {
                Response: "True",
                Title: "Alpha",
                Plot: "OMDb plot",
                imdbRating: "8.4",
                Year: "1999",
                Runtime: "99 min",
              }
            : { Response: "False", Error: "Movie not found!" },
        );
      },
    });
    try {
      renderView();
      await waitFor(() => expect(titles()).toHaveLength(3));
      fireEvent.click(within(grid()).getByRole("button", { name: "Alpha" }));
      const details = await screen.findByRole("dialog", { name: "Alpha" });
      await waitFor(() => expect(within(details).getByText("OMDb plot")).toBeInTheDocument());
      expect(within(details).getByText("⭐ 8.4/10 IMDb")).toBeInTheDocument();
      expect(within(details).getByText("99 min")).toBeInTheDocument();
      expect(within(details).getByText("Source")).toBeInTheDocument();
    } finally {
      appStore.setState({ settings });
    }
  });

  it("reaches a card's actions from the keyboard: the poster's button, then its actions", async () => {
    const user = userEvent.setup();
    renderView();
    await waitFor(() => expect(titles()).toHaveLength(3));
    within(grid()).getByRole("button", { name: "Zulu" }).focus();
    await user.tab();
    expect(document.activeElement).toHaveTextContent("Quick Play");
    await user.tab();
    expect(document.activeElement).toHaveTextContent("Add to Favorites");
  });

  it("adds a card's movie to the favourites, which the Favorites genre lists", async () => {
    renderView();
    await waitFor(() => expect(titles()).toHaveLength(3));
    // The card's actions show (and exist) once the pointer is over it.
    expect(within(grid()).queryAllByRole("button", { name: "Add to Favorites" })).toHaveLength(0);
    fireEvent.pointerEnter(grid().querySelectorAll("article.mv-card")[1]);
    fireEvent.click(within(grid()).getByRole("button", { name: "Add to Favorites" }));
    expect(appStore.getState().favorites).toMatchObject([{ type: "movie", itemId: 2, name: "Zulu" }]);
    const panel = screen.getByRole("complementary", { name: "Categories" });
    fireEvent.click(within(panel).getByRole("button", { name: /Favorites/ }));
    await waitFor(() => expect(titles()).toEqual(["Zulu"]));
    expect(within(panel).getByRole("button", { name: /Favorites/ })).toHaveTextContent("1");
    fireEvent.click(within(grid()).getByRole("button", { name: "Remove from Favorites" }));
    expect(await screen.findByText("No movies found in this category.")).toBeInTheDocument();
  });

  it("plays a movie another view sends in mpv from its position, and Stop records where mpv stood", async () => {
    bridge.restore();
    const url = relayed("http://panel.test/movie/u/secret/2.mkv");
    bridge = handlers({
      play_in_native_player: () => "Playing with MPV",
      stop_native_player: () => null,
      get_mpv_all_positions: () => [{ path: url, timestamp: new Date().toISOString(), position: 333, duration: 6000 }],
    });
    renderView({ playMovieId: "2", resumeProgress: 120 });
    const overlay = await screen.findByTestId("movie-native");
    const launch = bridge.calls.find((c) => c.name === "play_in_native_player");
    expect(launch?.args).toMatchObject({ url, title: "Zulu", y: 60, height: 840, startPosition: 120 });

    fireEvent.click(within(overlay).getByTitle("Show Stream Info"));
    expect(within(overlay).getByText("http://panel.test/movie/u/***/2.mkv")).toBeInTheDocument();

    fireEvent.click(within(overlay).getByTitle("Stop Playback"));
    await waitFor(() =>
      expect(appStore.getState().recentlyWatched[0]).toMatchObject({ type: "movie", itemId: 2, progress: 333 }),
    );
    expect(bridge.calls.filter((c) => c.name === "stop_native_player")).toHaveLength(1);
    await act(async () => {});
    expect(screen.queryByTestId("movie-native")).not.toBeInTheDocument();
  });

  it("neither resumes from nor overwrites another source's entry of the same movie id", async () => {
    bridge.restore();
    const url = relayed("http://panel.test/movie/u/secret/2.mkv");
    bridge = handlers({
      play_in_native_player: () => "Playing with MPV",
      stop_native_player: () => null,
      get_mpv_all_positions: () => [{ path: url, timestamp: new Date().toISOString(), position: 333 }],
    });
    appStore.setState({
      recentlyWatched: [
        { id: "other", type: "movie", itemId: 2, name: "Else", progress: 500, playlistId: "m3u-2", watchedAt: "" },
      ],
    });
    renderView({ playMovieId: "2" });
    const overlay = await screen.findByTestId("movie-native");
    const launch = bridge.calls.find((c) => c.name === "play_in_native_player");
    expect(launch?.args).not.toHaveProperty("startPosition");
    fireEvent.click(within(overlay).getByTitle("Stop Playback"));
    await waitFor(() => expect(appStore.getState().recentlyWatched).toHaveLength(2));
    expect(appStore.getState().recentlyWatched.map((e) => [e.playlistId, e.progress])).toEqual([
      ["x1", 333],
      ["m3u-2", 500],
    ]);
  });

  it("acts on a search and on opening a movie known only from the history", async () => {
    appStore.setState({
      recentlyWatched: [
        { id: "h1", type: "movie", itemId: 99, name: "Old Favourite", logo: "", progress: 50, watchedAt: "" },
      ],
    });
    renderView({ searchQuery: "zu", openMovieId: "99" });
    expect(await screen.findByRole("dialog", { name: "Old Favourite" })).toBeInTheDocument();
    expect(screen.getByRole("textbox", { name: "Search movies" })).toHaveValue("zu");
    fireEvent.click(screen.getByRole("button", { name: "Close" }));
    await waitFor(() => expect(titles()).toEqual(["Zulu"]));
    const all = within(screen.getByRole("complementary")).getByRole("button", { name: "All Movies" });
    expect(all).toHaveAttribute("aria-current", "true");
  });

  it("plays a movie the store does not hold once the whole catalogue is in, and falls back to the window", async () => {
    bridge.restore();
    bridge = handlers({
      play_in_native_player: () => new CommandFailure("Failed to start MPV: mpv not found"),
    });
    vi.spyOn(HTMLMediaElement.prototype, "play").mockImplementation(async () => {});
    vi.spyOn(HTMLMediaElement.prototype, "load").mockImplementation(() => {});
    renderView({ playMovieId: "4", resumeProgress: 45 });
    await waitFor(() => expect(bridge.calls.some((c) => c.name === "play_in_native_player")).toBe(true));
    const launch = bridge.calls.find((c) => c.name === "play_in_native_player");
    expect(launch?.args).toMatchObject({ title: "Drama One", startPosition: 45 });
    expect(await screen.findByTestId("movie-player")).toBeInTheDocument();
    expect(appStore.getState().isNativePlaying).toBe(false);
  });
});
