import { act, cleanup, render, screen } from "@testing-library/react";
import { MemoryRouter, Route, Routes, useLocation, useNavigate, type NavigateFunction } from "react-router-dom";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { Playlist } from "../state/types";
import type { LiveCategory } from "./category-filter";
import { useLiveIntents, type LiveIntentContext } from "./use-live-intents";

const source: Playlist = { id: "m1", name: "My List", type: "m3u", url: "" };

function deferred<T>() {
  let resolve!: (value: T) => void;
  const promise = new Promise<T>((r) => (resolve = r));
  return { promise, resolve };
}

function LiveTv({ context }: { context: LiveIntentContext }) {
  useLiveIntents(context);
  return <p>Live TV</p>;
}

function Where({ onNavigate }: { onNavigate: (navigate: NavigateFunction) => void }) {
  onNavigate(useNavigate());
  return <output data-testid="where">{useLocation().pathname + useLocation().search}</output>;
}

describe("a channel sent to Live TV", () => {
  afterEach(() => {
    cleanup();
    vi.useRealTimers();
  });

  it.each([
    [
      "a navigation intent",
      {
        pathname: "/live-tv",
        state: { playChannelId: "4", channelData: { id: "4", name: "Cartoons", group: "Kids" } },
      },
    ],
    ["the playChannelId query", { pathname: "/live-tv", search: "?playChannelId=4" }],
  ])("is dropped, and the user stays where they went, when Live TV is left while it loads (%s)", async (_, entry) => {
    vi.useFakeTimers();
    const categories = deferred<LiveCategory[]>();
    const context: LiveIntentContext = {
      playlist: source,
      loading: false,
      categoryCount: 1,
      selectedChannel: null,
      shownChannels: [{ id: "4", name: "Cartoons", group: "Kids", url: "http://streams.example/kids.ts" } as never],
      channelFavorites: [],
      channelHistory: [],
      intentRunning: { current: false },
      ensureCategories: vi.fn(() => categories.promise),
      selectCategory: vi.fn(),
      playChannel: vi.fn(async () => {}),
      playCatchUp: vi.fn(async () => {}),
    };
    let navigate!: NavigateFunction;
    render(
      <MemoryRouter initialEntries={[entry]}>
        <Routes>
          <Route path="/live-tv" element={<LiveTv context={context} />} />
          <Route path="/settings" element={<p>Settings</p>} />
        </Routes>
        <Where onNavigate={(n) => (navigate = n)} />
      </MemoryRouter>,
    );
    expect(context.ensureCategories).toHaveBeenCalled();

    act(() => void navigate("/settings"));
    await act(async () => {
      categories.resolve([{ id: "Kids", name: "Kids" } as LiveCategory]);
      await vi.advanceTimersByTimeAsync(1000);
    });

    expect(screen.getByTestId("where").textContent).toBe("/settings");
    expect(screen.getByText("Settings")).toBeInTheDocument();
    expect(context.selectCategory).not.toHaveBeenCalled();
    expect(context.playChannel).not.toHaveBeenCalled();
  });

  it("leaves the address alone after an intent that came without a query", async () => {
    vi.useFakeTimers();
    const context: LiveIntentContext = {
      playlist: source,
      loading: false,
      categoryCount: 1,
      selectedChannel: null,
      shownChannels: [{ id: "4", name: "Cartoons", group: "Kids" }],
      channelFavorites: [],
      channelHistory: [],
      intentRunning: { current: false },
      ensureCategories: vi.fn(async () => [{ id: "Kids", name: "Kids" } as LiveCategory]),
      selectCategory: vi.fn(),
      playChannel: vi.fn(async () => {}),
      playCatchUp: vi.fn(async () => {}),
    };
    const keys: string[] = [];
    function Key() {
      const key = useLocation().key;
      if (keys.at(-1) !== key) keys.push(key);
      return null;
    }
    render(
      <MemoryRouter initialEntries={[{ pathname: "/live-tv", state: { playChannelId: "4" } }]}>
        <Routes>
          <Route path="/live-tv" element={<LiveTv context={context} />} />
        </Routes>
        <Key />
      </MemoryRouter>,
    );
    await act(async () => {});
    expect(context.playChannel).toHaveBeenCalled();
    // Taking the intent drops it from the entry; nothing navigates after that.
    const taken = keys.length;
    await act(async () => {
      await vi.advanceTimersByTimeAsync(1000);
    });
    expect(keys).toHaveLength(taken);
  });

  it("plays a past programme from a guide even on the channel already playing live", async () => {
    const playing = { id: "4", name: "Cartoons", group: "Kids", archiveDays: 3 };
    const programme = { title: "Morning Show", start: 1_000, end: 2_000 };
    const context: LiveIntentContext = {
      playlist: source,
      loading: false,
      categoryCount: 1,
      selectedChannel: playing,
      shownChannels: [playing],
      channelFavorites: [],
      channelHistory: [],
      intentRunning: { current: false },
      ensureCategories: vi.fn(async () => [{ id: "Kids", name: "Kids" } as LiveCategory]),
      selectCategory: vi.fn(),
      playChannel: vi.fn(async () => {}),
      playCatchUp: vi.fn(async () => {}),
    };
    const channelData = { id: "4", name: "Cartoons", group: "Kids", tv_archive: 1, tv_archive_duration: "3" };
    render(
      <MemoryRouter
        initialEntries={[{ pathname: "/live-tv", state: { playChannelId: "4", channelData, catchUp: programme } }]}
      >
        <Routes>
          <Route path="/live-tv" element={<LiveTv context={context} />} />
        </Routes>
      </MemoryRouter>,
    );
    await act(async () => {});
    expect(context.playCatchUp).toHaveBeenCalledWith(expect.objectContaining({ id: "4", archiveDays: 3 }), programme);
    expect(context.playChannel).not.toHaveBeenCalled();
  });
});
