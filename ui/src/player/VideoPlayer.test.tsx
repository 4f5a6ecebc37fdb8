import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { VideoPlayer } from "./VideoPlayer";
import { fakeEngines } from "./test-engines";
import { CommandFailure, installFakeBridge, type FakeBridge } from "../test/fake-bridge";
import { appStore } from "../state/app-store";
import type { HistoryEntry } from "../state/types";

const RELAY = "http://127.0.0.1:5000/stream?url=";

describe("VideoPlayer", () => {
  let bridge: FakeBridge;
  let nativeResult: unknown;

  beforeEach(() => {
    nativeResult = "MPV started";
    bridge = installFakeBridge({
      get_proxy_url: (args) => RELAY + encodeURIComponent(String(args.originalUrl)),
      play_in_native_player: () => nativeResult,
    });
    vi.spyOn(HTMLMediaElement.prototype, "play").mockImplementation(async () => {});
    vi.spyOn(HTMLMediaElement.prototype, "pause").mockImplementation(() => {});
    vi.spyOn(HTMLMediaElement.prototype, "load").mockImplementation(() => {});
    for (const level of ["info", "warn", "error", "debug"] as const)
      vi.spyOn(console, level).mockImplementation(() => {});
  });
  afterEach(() => {
    cleanup();
    bridge.restore();
    vi.restoreAllMocks();
  });

  it("hands a failed stream to the external player with its original address", async () => {
    const { engines, created } = fakeEngines();
    const onError = vi.fn();
    const source = "http://h/live/u/p/7.m3u8";
    render(<VideoPlayer src={source} title="News HD" engines={engines} onError={onError} />);
    await waitFor(() => expect(created.hls).toHaveLength(1));
    act(() => created.hls[0].events.error("other", "internalException", true));

    expect(screen.getByText("Stream playback failed. Please try native player.")).toBeInTheDocument();
    expect(screen.getByText("Windows Firewall").tagName).toBe("B");
    expect(onError).toHaveBeenCalledWith("HLS playback failed");

    fireEvent.click(screen.getByRole("button", { name: "Open in Native Player (MPV)" }));
    await waitFor(() => expect(bridge.calls.some((c) => c.name === "play_in_native_player")).toBe(true));
    const call = bridge.calls.find((c) => c.name === "play_in_native_player")!;
    expect(call.args).toMatchObject({
      url: source,
      title: "News HD",
      preferredPlayer: "internal",
      aspectRatio: "contain",
    });
  });

  it("sends a channel's own headers on every path: relay, HLS fetches and external player", async () => {
    const http = { userAgent: "Mozilla/5.0 Foo/1", referer: "https://site.example/" };
    const { engines, created } = fakeEngines();
    const { rerender } = render(<VideoPlayer src="http://cdn.example/news.ts" channelHttp={http} engines={engines} />);
    await waitFor(() => expect(created.mpegts).toHaveLength(1));
    expect(created.mpegts[0].address).toBe(RELAY + encodeURIComponent("http://cdn.example/news.ts"));
    expect(bridge.calls.find((c) => c.name === "get_proxy_url")!.args).toEqual({
      originalUrl: "http://cdn.example/news.ts",
      ...http,
    });

    rerender(<VideoPlayer src="http://cdn.example/news.m3u8" channelHttp={http} engines={engines} />);
    await waitFor(() => expect(created.hls).toHaveLength(1));
    expect(created.hls[0].http).toEqual(http);
    act(() => created.hls[0].events.error("other", "x", true));
    fireEvent.click(screen.getByRole("button", { name: "Open in Native Player (MPV)" }));
    await waitFor(() => expect(bridge.calls.some((c) => c.name === "play_in_native_player")).toBe(true));
    expect(bridge.calls.find((c) => c.name === "play_in_native_player")!.args).toMatchObject(http);
  });

  it("says so when the external player cannot start", async () => {
    nativeResult = new CommandFailure("Failed to start MPV: not found");
    const { engines, created } = fakeEngines();
    render(<VideoPlayer src="http://h/live/u/p/7.m3u8" engines={engines} />);
    await waitFor(() => expect(created.hls).toHaveLength(1));
    act(() => created.hls[0].events.error("other", "x", true));
    fireEvent.click(screen.getByRole("button", { name: "Open in Native Player (MPV)" }));
    expect(
      await screen.findByText("Failed to launch native player. Please check if MPV is installed."),
    ).toBeInTheDocument();
  });

  it("starts over with a fresh engine on Try Again", async () => {
    const { engines, created } = fakeEngines();
    render(<VideoPlayer src="http://h/live/u/p/7.m3u8" engines={engines} />);
    await waitFor(() => expect(created.hls).toHaveLength(1));
    act(() => created.hls[0].events.error("other", "x", true));
    fireEvent.click(screen.getByRole("button", { name: "Try Again" }));
    await waitFor(() => expect(created.hls).toHaveLength(2));
    expect(screen.queryByRole("alert")).not.toBeInTheDocument();
  });

  it("tears the old engine down before playing a new address", async () => {
    const { engines, created } = fakeEngines();
    const { rerender } = render(<VideoPlayer src="http://h/live/u/p/7.ts" engines={engines} />);
    await waitFor(() => expect(created.mpegts).toHaveLength(1));
    expect(created.mpegts[0].address).toBe(RELAY + encodeURIComponent("http://h/live/u/p/7.ts"));
    rerender(<VideoPlayer src="http://h/live/u/p/8.ts" engines={engines} />);
    expect(created.mpegts[0].destroyed).toBe(true);
    await waitFor(() => expect(created.mpegts).toHaveLength(2));
    expect(created.mpegts[1].destroyed).toBe(false);
  });

  it("shows the spinner while a playing stream waits for data, until it plays again", async () => {
    vi.useFakeTimers();
    try {
      const { container } = render(<VideoPlayer src="http://cdn/a.mp4" engines={fakeEngines().engines} />);
      const video = container.querySelector("video")!;
      await act(() => vi.advanceTimersByTimeAsync(300)); // the session holds the element and has loaded
      const spinner = () => screen.queryByTestId("player-loading");
      fireEvent(video, new Event("play"));
      fireEvent(video, new Event("playing"));
      expect(spinner()).toBeNull();
      fireEvent(video, new Event("waiting"));
      await act(() => vi.advanceTimersByTimeAsync(2000));
      expect(spinner()).not.toBeNull();
      fireEvent(video, new Event("playing"));
      expect(spinner()).toBeNull();
    } finally {
      vi.useRealTimers();
    }
  });

  it("shows its error for a channel without any address", async () => {
    const onError = vi.fn();
    render(<VideoPlayer src="" engines={fakeEngines().engines} onError={onError} />);
    expect(await screen.findByText("No stream address to play.")).toBeInTheDocument();
    expect(screen.queryByTestId("player-loading")).toBeNull();
  });

  it("starts playing the loaded address when autoplay is turned on, without loading it again", async () => {
    const { engines, created } = fakeEngines();
    const source = "http://h/live/u/p/7.ts";
    const { container, rerender } = render(<VideoPlayer src={source} engines={engines} />);
    await waitFor(() => expect(created.mpegts).toHaveLength(1));
    const video = container.querySelector("video")!;
    fireEvent(video, new Event("canplay"));
    expect(HTMLMediaElement.prototype.play).not.toHaveBeenCalled();
    rerender(<VideoPlayer src={source} engines={engines} autoPlay />);
    await waitFor(() => expect(HTMLMediaElement.prototype.play).toHaveBeenCalledTimes(1));
    expect(created.mpegts).toHaveLength(1);
    expect(created.mpegts[0].destroyed).toBe(false);
  });

  it("asks the view for theater mode on double-click", async () => {
    const onToggleTheaterMode = vi.fn();
    const { container } = render(
      <VideoPlayer src="http://cdn/a.mp4" engines={fakeEngines().engines} onToggleTheaterMode={onToggleTheaterMode} />,
    );
    fireEvent.doubleClick(container.querySelector("video")!);
    expect(onToggleTheaterMode).toHaveBeenCalledTimes(1);
  });

  it("offers to resume from the item's history entry and records progress there", async () => {
    const entry = {
      id: "h1",
      type: "movie",
      itemId: 55,
      progress: 120,
      watchedAt: new Date().toISOString(),
    } as HistoryEntry;
    appStore.setState({ recentlyWatched: [entry] });
    const { container, unmount } = render(
      <VideoPlayer
        src="http://h/movie/u/p/55.mp4"
        engines={fakeEngines().engines}
        historyKey={{ type: "movie", itemId: "55" }}
      />,
    );
    const video = container.querySelector("video")!;
    Object.defineProperty(video, "duration", { configurable: true, value: 3600 });
    fireEvent(video, new Event("loadedmetadata"));
    expect(await screen.findByText("Continue from 2:00?")).toBeInTheDocument();
    fireEvent.click(screen.getByRole("button", { name: "Resume" }));
    expect(video.currentTime).toBe(120);
    video.currentTime = 600;
    fireEvent(video, new Event("timeupdate"));
    unmount();
    expect(appStore.getState().recentlyWatched[0].progress).toBe(600);
  });

  it("does not offer another source's position for the same item id", async () => {
    const entry = { id: "h1", type: "movie", itemId: 55, progress: 120, playlistId: "other", watchedAt: "" };
    appStore.setState({ activePlaylistId: "mine", recentlyWatched: [entry as HistoryEntry] });
    const { container } = render(
      <VideoPlayer
        src="http://h/movie/u/p/55.mp4"
        engines={fakeEngines().engines}
        historyKey={{ type: "movie", itemId: "55" }}
      />,
    );
    const video = container.querySelector("video")!;
    Object.defineProperty(video, "duration", { configurable: true, value: 3600 });
    await act(async () => fireEvent(video, new Event("loadedmetadata")));
    expect(screen.queryByText("Continue from 2:00?")).not.toBeInTheDocument();
  });
});
