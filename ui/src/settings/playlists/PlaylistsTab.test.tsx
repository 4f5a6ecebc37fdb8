import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { registerFrameIntegrations, frameIntegrations } from "../../frame/integrations";
import { appStore } from "../../state/app-store";
import { installFakeBridge, type FakeBridge } from "../../test/fake-bridge";
import { PlaylistsTab } from "./PlaylistsTab";

const playlists = [
  {
    id: "a",
    name: "First",
    type: "xtream" as const,
    server: "http://s",
    username: "u",
    channelCount: 1234,
    expiry: "2027-01-31",
  },
  { id: "b", name: "Second", type: "m3u" as const, url: "http://x/list.m3u" },
];

describe("the Playlists tab", () => {
  let bridge: FakeBridge;
  const guide = { ...frameIntegrations().guide };
  beforeEach(() => {
    bridge = installFakeBridge({});
    appStore.setState({
      playlists: playlists.map((p) => ({ ...p })),
      activePlaylistId: "a",
      channels: [{ name: "c", stream_id: 1 }],
    });
    vi.spyOn(console, "error").mockImplementation(() => {});
    vi.spyOn(console, "log").mockImplementation(() => {});
  });
  afterEach(() => {
    bridge.restore();
    registerFrameIntegrations({ guide });
    vi.restoreAllMocks();
  });

  it("shows a card per source with its figures and activates a clicked one", () => {
    render(<PlaylistsTab />);
    const cards = screen.getAllByTestId("playlist-card");
    expect(cards).toHaveLength(2);
    expect(within(cards[0]).getByText("Active")).toBeInTheDocument();
    expect(within(cards[0]).getByText("1,234")).toBeInTheDocument();
    expect(within(cards[0]).getByText("2027-01-31")).toBeInTheDocument();
    expect(within(cards[1]).queryByText("Channels")).toBeNull();
    fireEvent.click(within(cards[1]).getByRole("button", { name: "Set Active" }));
    expect(appStore.getState().activePlaylistId).toBe("b");
  });

  it("deletes after confirmation, running every clean-up step even when the guide store fails", async () => {
    const order: string[] = [];
    registerFrameIntegrations({
      guide: {
        ...guide,
        deletePlaylistData: async (id) => {
          order.push(`guide ${id}`);
          throw new Error("guide store locked");
        },
        deletePlaylistFiles: async (id) => void order.push(`files ${id}`),
        clearMemory: () => void order.push("memory"),
      },
    });
    render(<PlaylistsTab />);
    fireEvent.click(screen.getByRole("button", { name: "Delete First" }));
    const dialog = screen.getByRole("dialog", { name: "Delete Playlist?" });
    expect(dialog).toHaveTextContent("Are you sure you want to delete this playlist? This action cannot be undone.");
    fireEvent.click(within(dialog).getByRole("button", { name: "Delete" }));

    await waitFor(() => expect(appStore.getState().playlists.map((p) => p.id)).toEqual(["b"]));
    expect(order).toEqual(["guide a", "files a", "memory"]);
    expect(appStore.getState().activePlaylistId).toBe("b");
    expect(appStore.getState().channels).toEqual([]);
    expect(bridge.calls.map((c) => c.name)).toEqual(
      expect.arrayContaining(["plugin:sql|load", "path_exists", "credential_delete"]),
    );
  });

  it.each([
    ["the first of three", ["a", "b", "c"], "First", "Delete Second"],
    ["the last of three", ["a", "b", "c"], "Third", "Delete Second"],
    ["the only one", ["a"], "First", "Add Playlist"],
  ])("after deleting %s, focus goes to a neighbour or the add button, never the page", async (_, ids, name, next) => {
    const all = [...playlists, { id: "c", name: "Third", type: "m3u" as const, url: "http://x/3.m3u" }];
    appStore.setState({ playlists: all.filter((p) => ids.includes(p.id)), activePlaylistId: null });
    render(<PlaylistsTab />);
    const remove = screen.getByRole("button", { name: `Delete ${name}` });
    remove.focus();
    fireEvent.click(remove);
    fireEvent.click(
      within(screen.getByRole("dialog", { name: "Delete Playlist?" })).getByRole("button", { name: "Delete" }),
    );

    await waitFor(() => expect(screen.queryByRole("button", { name: `Delete ${name}` })).toBeNull());
    const target = screen.getAllByRole("button", { name: next })[0];
    await waitFor(() => expect(target).toHaveFocus());
  });

  it("shows the empty state without sources", () => {
    appStore.setState({ playlists: [], activePlaylistId: null });
    render(<PlaylistsTab />);
    expect(screen.getByText("No Playlists Added")).toBeInTheDocument();
    expect(screen.getByText("Add your first IPTV playlist to get started")).toBeInTheDocument();
    expect(screen.getAllByRole("button", { name: "Add Playlist" })).toHaveLength(2);
  });
});

describe("updating a source by hand", () => {
  let bridge: FakeBridge;
  beforeEach(() => {
    bridge = installFakeBridge({});
    appStore.setState({ playlists: [{ id: "f", name: "From File", type: "m3u" }], activePlaylistId: "f" });
  });
  afterEach(() => {
    bridge.restore();
    vi.useRealTimers();
  });

  it("shows the flow's message and closes its dialog 1.5 s after the end", async () => {
    render(<PlaylistsTab />);
    vi.useFakeTimers();
    fireEvent.click(screen.getByRole("button", { name: "Update Playlist" }));
    await act(async () => {});
    const dialog = screen.getByRole("dialog", { name: "From File" });
    expect(dialog).toHaveTextContent("Refreshing playlist data...");
    expect(within(dialog).getByRole("alert")).toHaveTextContent("No URL found for M3U playlist.");
    await act(() => vi.advanceTimersByTimeAsync(1400));
    expect(screen.getByRole("dialog", { name: "From File" })).toBeInTheDocument();
    await act(() => vi.advanceTimersByTimeAsync(100));
    expect(screen.queryByRole("dialog", { name: "From File" })).toBeNull();
  });
});
