import { describe, expect, it, vi } from "vitest";
import { createAppStore } from "../../state/app-store";
import { emptyFilters } from "../../state/defaults";
import {
  loadActiveSearchContent,
  loadSearchContent,
  missingSearchKinds,
  type SearchLoadDeps,
  type XtreamLists,
} from "./search-load";

const rules = (locked = true) => ({
  filters: { ...emptyFilters(), hiddenCategories: ["2", "Kids"], hiddenVodCategories: ["9"], hiddenChannels: ["3"] },
  lockedCategories: ["5", "Adults"],
  isParentalLocked: locked,
});

function deps(overrides: Partial<XtreamLists & Pick<SearchLoadDeps, "loadM3U">> = {}) {
  const { loadM3U, ...lists } = overrides;
  const xtream: XtreamLists = {
    getLiveCategories: async () => [
      { category_id: "1", category_name: "News" },
      { category_id: "6", category_name: "Kids" },
    ],
    getLiveStreams: async () => [
      { stream_id: 1, name: "One", category_id: "1" },
      { stream_id: 2, name: "Two", category_id: "2" },
      { stream_id: 3, name: "Three", category_id: "1" },
      { stream_id: 4, name: "Four", category_id: "5" },
      { stream_id: 5, name: "Five", category_id: "6" },
    ],
    getVodStreams: async () => [
      { stream_id: 10, name: "Film", category_id: "8", rating_5based: 4.5 },
      { stream_id: 11, name: "Hidden film", category_id: "9" },
    ],
    getSeries: async () => {
      throw new Error("down");
    },
    ...lists,
  };
  return {
    xtreamOf: vi.fn((_account: { server: string; username: string; password: string }) => xtream),
    loadM3U:
      loadM3U ??
      (async () => ({
        channels: [
          { id: "11", name: "A", url: "http://a", group: "News" },
          { id: "12", name: "B", url: "http://b", group: "Adults" },
          { id: "13", name: "C", url: "http://c" },
        ],
        groups: ["News", "Adults"],
      })),
  } satisfies SearchLoadDeps;
}

describe("search content", () => {
  it("loads what an Xtream source includes, a failing list as empty, without hidden or locked items", async () => {
    const d = deps();
    const playlist = {
      id: "p",
      name: "P",
      type: "xtream" as const,
      server: "http://s",
      username: "u",
      password: "pw",
      includeSeries: true,
    };
    const content = await loadSearchContent(playlist, d, rules());
    expect(d.xtreamOf).toHaveBeenCalledWith({ server: "http://s", username: "u", password: "pw" });
    expect(content.channels.map((c) => [c.name, c.category_name])).toEqual([["One", "News"]]);
    expect(content.movies).toEqual([expect.objectContaining({ id: 10, name: "Film", rating: 4.5, poster: undefined })]);
    expect(content.series).toEqual([]);

    const unlocked = await loadSearchContent(playlist, d, rules(false));
    expect(unlocked.channels.map((c) => c.name)).toEqual(["One", "Four"]); // "Five" stays hidden by its category name
  });

  it("skips kinds the source does not include", async () => {
    const getVodStreams = vi.fn(async () => []);
    const playlist = { id: "p", name: "P", type: "xtream" as const, includeVOD: false };
    await loadSearchContent(playlist, deps({ getVodStreams }), rules());
    expect(getVodStreams).not.toHaveBeenCalled();
  });

  it("gives an M3U source's channels with General as the missing group and positions from 1", async () => {
    const content = await loadSearchContent({ id: "m", name: "M", type: "m3u", url: "http://x" }, deps(), rules());
    expect(content.channels.map((c) => [c.name, c.group, c.num])).toEqual([
      ["A", "News", 1],
      ["C", "General", 3],
    ]);
    expect(content.movies).toEqual([]);
  });
});

describe("search load into the store", () => {
  function storeWithTwoSources() {
    let n = 0;
    const store = createAppStore({
      secrets: { set: async () => null, remove: async () => null },
      now: () => new Date(0),
      newId: () => `id-${++n}`,
    });
    store.getState().addPlaylist({ id: "a", name: "A", type: "m3u", url: "http://a", active: true });
    store.getState().addPlaylist({ id: "b", name: "B", type: "m3u", url: "http://b" });
    return store;
  }

  it("fills the lists of the source that is still active", async () => {
    const store = storeWithTwoSources();
    await loadActiveSearchContent(store, deps());
    expect(store.getState().channels.map((c) => c.name)).toEqual(["A", "B", "C"]);
  });

  it("writes nothing when the user switched sources while the load ran", async () => {
    const store = storeWithTwoSources();
    const d = deps();
    const load = d.loadM3U;
    d.loadM3U = async (playlist) => {
      store.getState().setActivePlaylist("b");
      return load(playlist);
    };
    await loadActiveSearchContent(store, d);
    expect(store.getState().activePlaylistId).toBe("b");
    expect(store.getState().channels).toEqual([]);
  });

  it("loads only what the store lacks: another view's lists are kept and not fetched again", async () => {
    const store = storeWithTwoSources();
    store
      .getState()
      .addPlaylist({ id: "x", name: "X", type: "xtream", server: "http://s", username: "u", password: "pw" });
    store.getState().setActivePlaylist("x");
    // The home page has put the source's movies in the store; the channels are not there yet.
    store.getState().setMovies([{ id: 99, stream_id: 99, name: "Already here" }]);
    const getVodStreams = vi.fn(async () => []);
    const missing = missingSearchKinds(store.getState());
    expect(missing).toEqual({ channels: true, movies: false, series: true });
    await loadActiveSearchContent(store, deps({ getVodStreams, getSeries: async () => [] }), missing!);
    expect(getVodStreams).not.toHaveBeenCalled();
    expect(store.getState().channels.map((c) => c.name)).toEqual(["One", "Two", "Three", "Four", "Five"]);
    expect(store.getState().movies.map((m) => m.name)).toEqual(["Already here"]);

    // An M3U source with its channels in the store lacks nothing.
    store.getState().setActivePlaylist("a");
    store.getState().setChannels([{ id: "1", name: "A", stream_id: "1" }]);
    expect(missingSearchKinds(store.getState())).toBeNull();
  });
});
