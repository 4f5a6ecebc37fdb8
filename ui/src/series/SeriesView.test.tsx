import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { MemoryRouter } from "react-router-dom";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { SeriesView } from "./SeriesView";
import { appStore } from "../state/app-store";
import { emptyFilters } from "../state/defaults";
import { CommandFailure, installFakeBridge, type CommandHandler, type FakeBridge } from "../test/fake-bridge";
import { CATALOGUE_COMMANDS, prepareCatalogueDom, relayed as relay, XTREAM_SOURCE } from "../test/catalogue-view";

const source = XTREAM_SOURCE;

const CATEGORIES = [
  { category_id: "1", category_name: "Drama" },
  { category_id: "2", category_name: "Comedy" },
];
const SHOWS = [
  {
    series_id: 7,
    name: "Harbour Lights",
    category_id: "1",
    rating_5based: 4.2,
    release_date: "2021-04-01",
    genre: "Drama, Mystery",
  },
  { series_id: 8, name: "Apple Street", category_id: "1", rating_5based: 3.5, release_date: "2019-01-01" },
  { series_id: 9, name: "Laugh Track", category_id: "2" },
];
const ep = (id: number, num: number, title = "") => ({
  id: String(id),
  episode_num: num,
  title,
  container_extension: "mkv",
});
// Seasons as the panel sends them, in text order.
const INFO = {
  episodes: { "10": [ep(1001, 1)], "1": [ep(101, 1, "Pilot"), ep(102, 2)], "2": [ep(201, 1), ep(202, 2)] },
};

const relayed = (id: number) => relay(`http://panel.test/series/u/secret/${id}.mkv`);

function renderView(state?: Record<string, unknown>) {
  return render(
    <MemoryRouter initialEntries={[{ pathname: "/series", state }]}>
      <SeriesView />
    </MemoryRouter>,
  );
}

const cards = () =>
  within(screen.getByTestId("series-grid"))
    .getAllByRole("heading", { level: 3 })
    .map((h) => h.textContent);
const launches = (bridge: FakeBridge) => bridge.calls.filter((c) => c.name === "play_in_native_player");

describe("Series view", () => {
  let bridge: FakeBridge;
  const handlers = (extra: Record<string, CommandHandler> = {}) =>
    installFakeBridge({
      get_series_categories: () => CATEGORIES,
      get_series: ({ categoryId }) => (categoryId ? SHOWS.filter((s) => s.category_id === categoryId) : SHOWS),
      get_series_info: () => INFO,
      ...CATALOGUE_COMMANDS,
      play_in_native_player: () => "Playing with MPV",
      stop_native_player: () => null,
      get_mpv_all_positions: () => [],
      ...extra,
    });

  beforeEach(() => {
    prepareCatalogueDom();
    bridge = handlers();
    appStore.setState({
      playlists: [source],
      activePlaylistId: source.id,
      series: [],
      seriesCategories: [],
      contentFilters: {},
      favorites: [],
      recentlyWatched: [],
      isNativePlaying: false,
    });
  });

  afterEach(() => {
    bridge.restore();
    vi.restoreAllMocks();
  });

  it("lists the first genre, sorts, keeps favourites from the list layout, and changes genre", async () => {
    renderView();
    await waitFor(() => expect(cards()).toEqual(["Harbour Lights", "Apple Street"]));
    expect(screen.getByText("2 series")).toBeInTheDocument();
    fireEvent.change(screen.getByRole("combobox", { name: "Sort by" }), { target: { value: "name" } });
    expect(cards()).toEqual(["Harbour Lights", "Apple Street"]);
    fireEvent.click(screen.getByRole("button", { name: "Descending" }));
    expect(cards()).toEqual(["Apple Street", "Harbour Lights"]);
    expect(localStorage.getItem("seriesSortOrder")).toBe("asc");

    fireEvent.click(screen.getByRole("button", { name: "List" }));
    fireEvent.click(within(screen.getByTestId("series-grid")).getAllByRole("button", { name: "Add to Favorites" })[1]);
    expect(appStore.getState().favorites).toMatchObject([{ type: "series", itemId: 7, name: "Harbour Lights" }]);

    fireEvent.click(within(screen.getByRole("complementary", { name: "Categories" })).getByText("Comedy"));
    await waitFor(() => expect(cards()).toEqual(["Laugh Track"]));
  });

  it("leaves a hidden genre and its series out of the panel and of All Series", async () => {
    appStore.setState({ contentFilters: { [source.id]: { ...emptyFilters(), hiddenSeriesCategories: ["2"] } } });
    renderView({ searchQuery: "" });
    const panel = screen.getByRole("complementary", { name: "Categories" });
    await waitFor(() => expect(cards()).toEqual(["Harbour Lights", "Apple Street"]));
    expect(within(panel).queryByText("Comedy")).not.toBeInTheDocument();
    expect(bridge.calls.filter((c) => c.name === "get_series").map((c) => c.args.categoryId)).toEqual([null]);
    expect(screen.getByRole("heading", { level: 1, name: "Series" })).toHaveClass("visually-hidden");
  });

  it.each(["Grid", "List"])(
    "opens a series from the keyboard as %s: its cover is a button named by the title, holding no other control",
    async (layout) => {
      const user = userEvent.setup();
      renderView();
      await waitFor(() => expect(cards()).toHaveLength(2));
      fireEvent.click(screen.getByRole("button", { name: layout }));
      const cover = within(screen.getByTestId("series-grid")).getByRole("button", { name: "Harbour Lights" });
      expect(within(cover).queryAllByRole("button")).toEqual([]);
      cover.focus();
      await user.keyboard(" ");
      expect(await screen.findByTestId("series-details")).toBeInTheDocument();
    },
  );

  it("opens a series beside the catalogue with its seasons in number order", async () => {
    renderView();
    await waitFor(() => expect(cards()).toHaveLength(2));
    fireEvent.click(within(screen.getByTestId("series-grid")).getByRole("button", { name: "Harbour Lights" }));
    const details = await screen.findByTestId("series-details");
    const season = await within(details).findByRole("combobox", { name: "Season" });
    expect(
      within(season)
        .getAllByRole("option")
        .map((o) => o.textContent),
    ).toEqual(["Season 1 (2 episodes)", "Season 2 (2 episodes)", "Season 10 (1 episode)"]);
    expect(within(details).getByText("⭐ 4.2/5")).toBeInTheDocument();
    expect(within(details).getByText("Mystery")).toBeInTheDocument();
    expect(within(details).getByText("Pilot")).toBeInTheDocument();
    fireEvent.change(season, { target: { value: "10" } });
    expect(within(details).getByText("Episode 1", { selector: ".sr-episode__title" })).toBeInTheDocument();
  });

  it("plays an episode once for a double click, and Next Episode crosses into the next season", async () => {
    renderView();
    await waitFor(() => expect(cards()).toHaveLength(2));
    fireEvent.click(within(screen.getByTestId("series-grid")).getByRole("button", { name: "Harbour Lights" }));
    const details = await screen.findByTestId("series-details");
    fireEvent.change(await within(details).findByRole("combobox", { name: "Season" }), { target: { value: "2" } });
    const last = within(details).getByText("Episode 2", { selector: ".sr-episode__title" });
    fireEvent.click(last);
    fireEvent.click(last);
    const overlay = await screen.findByTestId("series-native");
    expect(launches(bridge).map((c) => c.args)).toMatchObject([{ url: relayed(202), title: "Harbour Lights - S2E2" }]);
    expect(appStore.getState().recentlyWatched[0]).toMatchObject({ name: "Harbour Lights - S2E2 - Episode 2" });

    fireEvent.click(within(overlay).getByTitle("Show Stream Info"));
    expect(within(overlay).getByText("http://panel.test/series/u/***/202.mkv")).toBeInTheDocument();

    // The guard lets the next request through 2 s after the last one.
    vi.spyOn(Date, "now").mockReturnValue(Date.now() + 2500);
    fireEvent.click(within(overlay).getByTitle("Next Episode"));
    await waitFor(() => expect(launches(bridge)).toHaveLength(2));
    expect(launches(bridge)[1].args).toMatchObject({ url: relayed(1001), title: "Harbour Lights - S10E1" });
    expect(bridge.calls.filter((c) => c.name === "stop_native_player")).toHaveLength(1);
    await waitFor(() => expect(within(screen.getByTestId("series-native")).getByText("Harbour Lights - S10E1")));

    fireEvent.keyDown(window, { key: "Escape" });
    await waitFor(() => expect(screen.queryByTestId("series-native")).not.toBeInTheDocument());
  });

  it("opens a series known only from the history and plays the episode an intent names from its position", async () => {
    appStore.setState({
      recentlyWatched: [
        { id: "h", type: "series", itemId: 42, name: "Old Show - S1E2 - Two", logo: "", progress: 80, watchedAt: "" },
      ],
    });
    renderView({ openSeriesId: "42", autoPlaySeason: "1", autoPlayEpisode: "2", resumeProgress: 95 });
    await waitFor(() => expect(launches(bridge)).toHaveLength(1));
    expect(launches(bridge)[0].args).toMatchObject({ url: relayed(102), title: "Old Show - S1E2", startPosition: 95 });
  });

  it("plays in the window when mpv cannot start, and on to the next episode when asked to", async () => {
    bridge.restore();
    bridge = handlers({ play_in_native_player: () => new CommandFailure("Failed to start MPV: mpv not found") });
    vi.spyOn(HTMLMediaElement.prototype, "play").mockImplementation(async () => {});
    vi.spyOn(HTMLMediaElement.prototype, "load").mockImplementation(() => {});
    const settings = appStore.getState().settings;
    appStore.setState({ settings: { ...settings, autoPlayNext: true } });
    try {
      renderView();
      await waitFor(() => expect(cards()).toHaveLength(2));
      fireEvent.click(within(screen.getByTestId("series-grid")).getByRole("button", { name: "Harbour Lights" }));
      fireEvent.click(await screen.findByText("Pilot"));
      const player = await screen.findByTestId("series-player");
      expect(within(player).getByText("Season 1, Episode 1 - Pilot")).toBeInTheDocument();
      vi.spyOn(Date, "now").mockReturnValue(Date.now() + 2500);
      await act(async () => {
        fireEvent(player.querySelector("video")!, new Event("ended"));
      });
      await waitFor(() => expect(within(screen.getByTestId("series-player")).getByText("Season 1, Episode 2")));
      expect(launches(bridge).map((c) => c.args.title)).toEqual(["Harbour Lights - S1E1", "Harbour Lights - S1E2"]);
    } finally {
      appStore.setState({ settings });
    }
  });
});
