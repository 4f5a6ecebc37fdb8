import { act, cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { MemoryRouter, Route, Routes, useLocation } from "react-router-dom";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { movieRecords, seriesRecords, xtreamChannelRecords } from "../../data/sources/records";
import { appStore } from "../../state/app-store";
import type { Playlist } from "../../state/types";
import { installFakeBridge, type FakeBridge } from "../../test/fake-bridge";
import { loadSearchContent } from "./search-load";
import { GlobalSearch } from "./GlobalSearch";

function Where() {
  const location = useLocation();
  return <p data-testid="where">{location.pathname + " " + JSON.stringify(location.state)}</p>;
}

function renderSearch() {
  return render(
    <MemoryRouter initialEntries={["/"]}>
      <button type="button">Opener</button>
      <GlobalSearch />
      <Routes>
        <Route path="*" element={<Where />} />
      </Routes>
    </MemoryRouter>,
  );
}

describe("global search", () => {
  beforeEach(() => {
    appStore.setState({
      isSearchOpen: false,
      channels: [
        { id: 1, name: "The News Hour", stream_id: 1, group: "Talk" },
        { id: 2, name: "News", stream_id: 2, group: "UK" },
        { id: 3, name: "News 24", stream_id: 3 },
      ],
      movies: [{ id: 10, name: "News of the World", stream_id: 10, rating: 4, year: "2020" }],
      series: [],
    });
  });

  it("opens with Ctrl+K, ranks results and opens the highlighted one with the arrow keys and return", async () => {
    renderSearch();
    act(() => void fireEvent.keyDown(window, { key: "k", ctrlKey: true }));
    const field = await screen.findByRole("combobox");
    expect(screen.getByText("Type to start searching...")).toBeInTheDocument();

    fireEvent.change(field, { target: { value: "n" } });
    expect(screen.queryAllByRole("option")).toHaveLength(0);

    fireEvent.change(field, { target: { value: "news" } });
    expect(screen.getAllByRole("option").map((o) => o.textContent)).toEqual([
      "NewsUK",
      "News 24Unknown Group",
      "The News HourTalk",
      "News of the World★ 4• 2020",
    ]);
    fireEvent.keyDown(field, { key: "ArrowDown" });
    fireEvent.keyDown(field, { key: "ArrowDown" });
    fireEvent.keyDown(field, { key: "ArrowUp" });
    fireEvent.keyDown(field, { key: "Enter" });
    expect(appStore.getState().isSearchOpen).toBe(false);
    expect(screen.getByTestId("where").textContent).toBe(
      '/live-tv {"playChannelId":3,"channelData":{"id":3,"name":"News 24","stream_id":3}}',
    );
  });

  it("is a combobox naming its active option, which Enter opens; Tab stays inside and Escape returns focus", async () => {
    const { channels } = appStore.getState();
    appStore.setState({ channels: [...channels, { id: 9, name: "### NEWS ###", stream_id: 9, group: "UK" }] });
    renderSearch();
    const opener = screen.getByRole("button", { name: "Opener" });
    opener.focus();
    act(() => void fireEvent.keyDown(window, { key: "k", ctrlKey: true }));
    const field = await screen.findByRole("combobox");
    await waitFor(() => expect(field).toHaveFocus());
    expect(field).toHaveAttribute("aria-expanded", "false");

    fireEvent.change(field, { target: { value: "news" } });
    const listbox = screen.getByRole("listbox");
    expect(field).toHaveAttribute("aria-expanded", "true");
    expect(field).toHaveAttribute("aria-controls", listbox.id);
    const names = (group: string) =>
      within(screen.getByRole("group", { name: group }))
        .getAllByRole("option")
        .map((o) => o.querySelector(".search-result__name")?.textContent);
    expect(names("Live TV")).toEqual(["News", "News 24", "The News Hour"]);
    expect(names("Movies")).toEqual(["News of the World"]);

    const announced = () => {
      const option = document.getElementById(field.getAttribute("aria-activedescendant") ?? "");
      expect(screen.getAllByRole("option").filter((o) => o.getAttribute("aria-selected") === "true")).toEqual([option]);
      return option?.querySelector(".search-result__name")?.textContent;
    };
    for (const [key, name] of [
      ["ArrowUp", "News of the World"],
      ["ArrowDown", "News"],
      ["ArrowDown", "News 24"],
    ]) {
      fireEvent.keyDown(field, { key });
      expect(announced()).toBe(name);
    }

    for (const [shiftKey, focused] of [
      [false, "ESC"],
      [false, "Search"],
      [true, "ESC"],
      [true, "Search"],
    ] as const) {
      fireEvent.keyDown(document.activeElement!, { key: "Tab", shiftKey });
      expect(document.activeElement).toHaveAccessibleName(focused);
    }

    // The results shrink under the active option: the last one left is announced and opened.
    fireEvent.keyDown(field, { key: "ArrowUp" });
    fireEvent.keyDown(field, { key: "ArrowUp" });
    expect(announced()).toBe("News of the World");
    act(() => appStore.setState({ movies: [] }));
    expect(announced()).toBe("The News Hour");
    fireEvent.keyDown(field, { key: "Escape" });
    expect(appStore.getState().isSearchOpen).toBe(false);
    expect(opener).toHaveFocus();

    act(() => void fireEvent.keyDown(window, { key: "k", ctrlKey: true }));
    fireEvent.change(await screen.findByRole("combobox"), { target: { value: "hour" } });
    fireEvent.keyDown(screen.getByRole("combobox"), { key: "Enter" });
    expect(screen.getByTestId("where").textContent).toMatch(/^\/live-tv \{"playChannelId":1,/);
  });

  describe("with the source's guide", () => {
    let bridge: FakeBridge | undefined;
    afterEach(() => {
      bridge?.restore();
      appStore.setState({ playlists: [], activePlaylistId: null });
    });

    it("lists its programmes on the channels offered: a running one plays its channel, a later one offers its reminder", async () => {
      const now = Date.now();
      const hit = (channelKey: string, title: string, start: number, live: boolean) => ({
        channelKey,
        channelName: channelKey,
        title,
        start,
        end: start + 3_600_000,
        live,
      });
      bridge = installFakeBridge({
        search_programmes: ({ query }) =>
          query === ""
            ? []
            : [
                hit("News", "Evening News", now - 60_000, true),
                hit("The News Hour", "News Review", now + 7_200_000, false),
                hit("A hidden channel", "News Elsewhere", now, true),
              ],
      });
      appStore.setState({
        playlists: [{ id: "p1", name: "Home", type: "xtream", guideTimeShift: 0 } as Playlist],
        activePlaylistId: "p1",
      });
      renderSearch();
      act(() => void fireEvent.keyDown(window, { key: "k", ctrlKey: true }));
      const field = await screen.findByRole("combobox");
      fireEvent.change(field, { target: { value: "news" } });

      const group = await screen.findByRole("group", { name: "Programmes" });
      const options = within(group).getAllByRole("option");
      expect(options.map((o) => o.querySelector(".search-result__name")?.textContent)).toEqual([
        "Evening News",
        "News Review",
      ]);
      expect(options[0]).toHaveTextContent(/^Evening NewsNow · until .*• News$/);
      expect(options[1]).toHaveTextContent("Remind me");
      expect(bridge.calls.find((c) => c.args.query === "news")?.args).toMatchObject({ playlistId: "p1" });

      fireEvent.click(options[1]);
      expect(appStore.getState().isSearchOpen).toBe(true);
      fireEvent.click(options[0]);
      expect(appStore.getState().isSearchOpen).toBe(false);
      expect(screen.getByTestId("where").textContent).toMatch(/^\/live-tv \{"playChannelId":2,/);
    });
  });

  it("says when nothing matches, opens movies with their id and closes on Escape", () => {
    renderSearch();
    act(() => appStore.getState().setSearchOpen(true));
    const field = screen.getByRole("combobox");
    fireEvent.change(field, { target: { value: "zzz" } });
    expect(screen.getByText(/No results found for/)).toHaveTextContent('No results found for "zzz"');
    fireEvent.change(field, { target: { value: "world" } });
    fireEvent.click(screen.getByRole("option"));
    expect(screen.getByTestId("where").textContent).toBe('/movies {"openMovieId":10}');
    act(() => appStore.getState().setSearchOpen(true));
    fireEvent.keyDown(screen.getByRole("combobox"), { key: "Escape" });
    expect(appStore.getState().isSearchOpen).toBe(false);
  });

  it("finds items whose names a panel sent as numbers, from records of every kind", async () => {
    const fromAdd = {
      channels: xtreamChannelRecords(
        [{ stream_id: 7, name: 1984, category_id: 3 }],
        [{ category_id: 3, category_name: 24 }],
      ),
      movies: movieRecords([{ stream_id: 8, name: 1917 }]),
      series: seriesRecords([{ series_id: 9, name: 1919 }]),
    };
    const fromSearch = await loadSearchContent(
      { id: "p", name: "P", type: "xtream", server: "http://s", username: "u", password: "p" },
      {
        xtreamOf: () => ({
          getLiveCategories: async () => [{ category_id: 3, category_name: 24 }],
          getLiveStreams: async () => [{ stream_id: 7, name: 1984, category_id: 3 }],
          getVodStreams: async () => [{ stream_id: 8, name: 1917 }],
          getSeries: async () => [{ series_id: 9, name: 1919 }],
        }),
        loadM3U: async () => ({ channels: [], groups: [] }),
      },
      {
        filters: { hiddenCategories: [], hiddenVodCategories: [], hiddenSeriesCategories: [], hiddenChannels: [] },
        lockedCategories: [],
        isParentalLocked: false,
      },
    );
    for (const content of [fromAdd, fromSearch]) {
      cleanup();
      appStore.setState({ ...content, isSearchOpen: true });
      renderSearch();
      const field = await screen.findByRole("combobox");
      fireEvent.change(field, { target: { value: "19" } });
      expect(screen.getAllByRole("option").map((o) => o.textContent?.slice(0, 4))).toEqual(["1984", "1917", "1919"]);
      expect(content.channels[0].category_name).toBe("24");
    }
  });
});
