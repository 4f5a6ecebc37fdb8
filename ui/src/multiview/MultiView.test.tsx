import { cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { MemoryRouter } from "react-router-dom";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { MultiView } from "./MultiView";
import { appStore } from "../state/app-store";
import { defaultMultiViewSlots } from "../state/defaults";
import { CATALOGUE_COMMANDS, XTREAM_SOURCE, prepareCatalogueDom } from "../test/catalogue-view";
import { CommandFailure, installFakeBridge, type CommandHandler, type FakeBridge } from "../test/fake-bridge";

const channel = (id: string, name: string, group = "1") => ({ id, name, group, streamId: id, stream_id: id });

function renderView() {
  return render(
    <MemoryRouter initialEntries={["/multiview"]}>
      <MultiView />
    </MemoryRouter>,
  );
}

describe("Multi-view", () => {
  let bridge: FakeBridge;
  const install = (handlers: Record<string, CommandHandler> = {}) => {
    bridge = installFakeBridge({ ...CATALOGUE_COMMANDS, ...handlers });
  };

  beforeEach(() => {
    prepareCatalogueDom();
    vi.spyOn(HTMLMediaElement.prototype, "play").mockImplementation(async () => {});
    vi.spyOn(HTMLMediaElement.prototype, "load").mockImplementation(() => {});
    // The direct request after a failed command fails as well.
    vi.spyOn(globalThis, "fetch").mockRejectedValue(new TypeError("offline"));
    appStore.setState({ playlists: [XTREAM_SOURCE], activePlaylistId: XTREAM_SOURCE.id, favorites: [] });
  });
  afterEach(() => {
    cleanup();
    bridge.restore();
    vi.restoreAllMocks();
    appStore.setState({ multiViewSlots: defaultMultiViewSlots(), playlists: [], activePlaylistId: null });
  });

  it("gives a playing slot the sound on a click on its picture, without pausing it", () => {
    install();
    const pause = vi.spyOn(HTMLMediaElement.prototype, "pause").mockImplementation(() => {});
    const slots = defaultMultiViewSlots();
    slots[0] = { ...slots[0], channel: channel("1", "News"), isMuted: false };
    slots[1] = { ...slots[1], channel: channel("2", "Sport"), isMuted: true };
    appStore.setState({ multiViewSlots: slots });
    renderView();

    const sport = screen.getByTestId("multiview-slot-1");
    const video = sport.querySelector("video")!;
    Object.defineProperty(video, "paused", { configurable: true, get: () => false });
    fireEvent.click(video);

    expect(pause).not.toHaveBeenCalled();
    expect(appStore.getState().multiViewSlots.map((s) => s.isMuted)).toEqual([true, false, true, true]);
    // Nothing over the picture pauses it either.
    expect(within(sport).queryByRole("button", { name: "Pause" })).toBeNull();
  });

  it("keeps a failed category's error to that category: All Channels and the next category still show", async () => {
    install({
      get_live_categories: () => [
        { category_id: "1", category_name: "News" },
        { category_id: "2", category_name: "Sport" },
      ],
      get_live_streams: ({ categoryId }) => {
        if (categoryId === "1") return new CommandFailure("Failed to fetch channels: timeout");
        const all = [
          { stream_id: 11, name: "News One", category_id: "1" },
          { stream_id: 21, name: "Sport One", category_id: "2" },
        ];
        return categoryId ? all.filter((s) => s.category_id === categoryId) : all;
      },
    });
    renderView();
    fireEvent.click(screen.getByTestId("multiview-slot-0"));
    const picker = await screen.findByTestId("multiview-picker");

    // The first category is chosen by itself and its fetch fails.
    expect(await within(picker).findByRole("alert")).toHaveTextContent("Failed to load content");

    fireEvent.click(within(picker).getByRole("button", { name: /All Channels/ }));
    expect(within(picker).queryByRole("alert")).toBeNull();
    expect(within(picker).getByRole("button", { name: "News One" })).toBeInTheDocument();

    fireEvent.click(within(picker).getByRole("button", { name: "Sport" }));
    expect(await within(picker).findByRole("button", { name: "Sport One" })).toBeInTheDocument();
    expect(within(picker).queryByRole("alert")).toBeNull();
    await waitFor(() => expect(bridge.calls.filter((c) => c.name === "get_live_streams")).toHaveLength(3));
  });
});
