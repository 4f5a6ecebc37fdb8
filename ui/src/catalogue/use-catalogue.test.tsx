import { act, renderHook, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { appStore } from "../state/app-store";
import { emptyFilters } from "../state/defaults";
import { CATALOGUE_COMMANDS, prepareCatalogueDom, XTREAM_SOURCE } from "../test/catalogue-view";
import { CommandFailure, installFakeBridge, type CommandHandler, type FakeBridge } from "../test/fake-bridge";
import { MOVIES, SERIES, shownOf, type CatalogueKind } from "./catalogue-kinds";
import { ALL_ID } from "./catalogue-rules";
import { useCatalogue } from "./use-catalogue";

type Row = Record<string, unknown>;

interface KindCase {
  kind: CatalogueKind<Row>;
  categoriesCommand: string;
  listCommand: string;
  record(id: number, name: string, category: string): Row;
}

const KINDS: KindCase[] = [
  {
    kind: MOVIES as unknown as CatalogueKind<Row>,
    categoriesCommand: "get_vod_categories",
    listCommand: "get_vod_streams",
    record: (id, name, category) => ({ stream_id: id, name, category_id: category }),
  },
  {
    kind: SERIES as unknown as CatalogueKind<Row>,
    categoriesCommand: "get_series_categories",
    listCommand: "get_series",
    record: (id, name, category) => ({ series_id: id, name, category_id: category }),
  },
];

const CATEGORIES = [
  { category_id: "10", category_name: "Action" },
  { category_id: "20", category_name: "Drama" },
  { category_id: "30", category_name: "Empty" },
];

describe.each(KINDS)("the $kind.tag catalogue", ({ kind, categoriesCommand, listCommand, record }) => {
  let bridge: FakeBridge;
  const lists: Record<string, Row[]> = {
    "10": [record(1, "Alpha", "10"), record(2, "Zulu", "10")],
    "20": [record(3, "Drama One", "20")],
    "30": [],
    // In no category the panel lists: only the whole catalogue has it.
    "40": [record(4, "Uncategorised", "40")],
  };
  const install = (list: CommandHandler) =>
    installFakeBridge({ ...CATALOGUE_COMMANDS, [categoriesCommand]: () => CATEGORIES, [listCommand]: list });
  const listCalls = () => bridge.calls.filter((c) => c.name === listCommand).map((c) => c.args.categoryId ?? ALL_ID);
  const names = () => kind.items(appStore.getState()).map((item) => item.name);

  beforeEach(() => {
    prepareCatalogueDom();
    bridge = install(({ categoryId }) => (categoryId ? lists[String(categoryId)] : Object.values(lists).flat()));
    appStore.setState({
      playlists: [XTREAM_SOURCE],
      activePlaylistId: XTREAM_SOURCE.id,
      movies: [],
      vodCategories: [],
      series: [],
      seriesCategories: [],
      contentFilters: {},
    });
  });

  afterEach(() => {
    bridge.restore();
    vi.restoreAllMocks();
  });

  it("opens on the first category, asks each once, fetches the whole catalogue for all, and Refresh asks again", async () => {
    const { result } = renderHook(() => useCatalogue(kind, XTREAM_SOURCE, ""));
    await waitFor(() => expect(names()).toEqual(["Alpha", "Zulu"]));
    expect(result.current.selected).toBe("10");
    for (const id of ["20", "10", "30", "30"]) {
      act(() => result.current.select(id));
      await waitFor(() => expect(result.current.loading).toBe(false));
    }
    expect(listCalls()).toEqual(["10", "20", "30"]);
    expect(names()).toEqual(["Alpha", "Zulu", "Drama One"]);

    // The store holds only the categories seen so far: all asks for the whole catalogue, once.
    act(() => result.current.select(ALL_ID));
    await waitFor(() => expect(names()).toEqual(["Alpha", "Zulu", "Drama One", "Uncategorised"]));
    act(() => result.current.select("10"));
    act(() => result.current.select(ALL_ID));
    expect(listCalls()).toEqual(["10", "20", "30", ALL_ID]);

    act(() => result.current.refresh());
    await waitFor(() => expect(listCalls()).toEqual(["10", "20", "30", ALL_ID, "10"]));
    await waitFor(() => expect(names()).toEqual(["Alpha", "Zulu"]));
  });

  it("asks once more a second after a failed list", async () => {
    bridge.restore();
    let failures = 1;
    bridge = install(({ categoryId }) =>
      failures-- > 0 ? new CommandFailure("HTTP error: 502") : lists[String(categoryId)],
    );
    const { result } = renderHook(() => useCatalogue(kind, XTREAM_SOURCE, ""));
    await waitFor(() => expect(names()).toEqual(["Alpha", "Zulu"]), { timeout: 3000 });
    expect(listCalls()).toEqual(["10", "10"]);
    expect(result.current.error).toBeNull();
  });

  it("keeps a failed category's error to that category, and Retry asks for that one again", async () => {
    bridge.restore();
    let dramaFails = true;
    bridge = install(({ categoryId }) =>
      categoryId === "20" && dramaFails ? new CommandFailure("HTTP error: 502") : lists[String(categoryId)],
    );
    const { result } = renderHook(() => useCatalogue(kind, XTREAM_SOURCE, ""));
    await waitFor(() => expect(names()).toEqual(["Alpha", "Zulu"]));
    act(() => result.current.select("20"));
    // (The direct request after the failed command fails too; its reason ends the message.)
    const failureShown = () => result.current.error?.startsWith(kind.listFailure) ?? false;
    await waitFor(() => expect(failureShown()).toBe(true), { timeout: 3000 });
    expect(listCalls()).toEqual(["10", "20", "20"]);

    // A category the store holds shows without the other one's error.
    act(() => result.current.select("10"));
    expect(result.current.error).toBeNull();
    // Back on the failed one: its error again, and not asked for by itself.
    act(() => result.current.select("20"));
    expect(failureShown()).toBe(true);
    expect(listCalls()).toEqual(["10", "20", "20"]);

    dramaFails = false;
    act(() => result.current.select("30"));
    await waitFor(() => expect(result.current.loading).toBe(false));
    act(() => result.current.retry());
    await waitFor(() => expect(names()).toContain("Drama One"));
    expect(listCalls()).toEqual(["10", "20", "20", "30", "20"]);
    act(() => result.current.select("20"));
    expect(result.current.error).toBeNull();
  });

  it("leaves out a hidden category, and its items from all", async () => {
    appStore.setState({ contentFilters: { [XTREAM_SOURCE.id]: { ...emptyFilters(), [kind.hiddenField]: ["10"] } } });
    const { result } = renderHook(() => useCatalogue(kind, XTREAM_SOURCE, ""));
    await waitFor(() => expect(result.current.selected).toBe("20"));
    expect(result.current.categories.map((c) => c.name)).toEqual(["Drama", "Empty"]);
    act(() => result.current.select(ALL_ID));
    await waitFor(() => expect(names()).toHaveLength(4));
    const shown = shownOf(kind, {
      items: result.current.items,
      category: ALL_ID,
      search: "",
      sortBy: "default",
      order: "desc",
      favoriteIds: new Set(),
      rules: result.current.rules,
    });
    expect(shown.map((item) => item.name)).toEqual(["Drama One", "Uncategorised"]);
  });
});
