import { act, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useTheater } from "../catalogue/use-theater";
import { setWindowTheater } from "../player/window-theater";
import { installFakeBridge, type FakeBridge } from "../test/fake-bridge";
import { useWindowModes } from "./use-window-modes";

describe("theater mode and the window's fullscreen", () => {
  let bridge: FakeBridge;
  const fullscreenCalls = () =>
    bridge.calls.filter((c) => c.name === "window_set_fullscreen").map((c) => c.args.fullscreen);

  beforeEach(() => {
    bridge = installFakeBridge({ window_set_fullscreen: () => null });
  });
  afterEach(() => {
    act(() => setWindowTheater(false));
    bridge.restore();
    vi.restoreAllMocks();
  });

  it.each([
    ["Show channel list", (modes: ReturnType<typeof useWindowModes>) => modes.showChannelList()],
    ["Guide", (modes: ReturnType<typeof useWindowModes>) => modes.toggleMiniGuide()],
    ["Escape", () => window.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape" }))],
  ])("%s in Live TV's theater mode leaves fullscreen too", (_, leave) => {
    const { result } = renderHook(() => useWindowModes());
    act(() => result.current.toggleTheater());
    expect(result.current.theater).toBe(true);
    act(() => leave(result.current));
    expect(result.current.theater).toBe(false);
    expect(fullscreenCalls()).toEqual([true, false]);
  });

  it("is one state: what Live TV enters, a catalogue's player sees and leaves", () => {
    const live = renderHook(() => useWindowModes());
    const movies = renderHook(() =>
      useTheater({
        tag: "[Movies]",
        externalPlaying: false,
        internalPlaying: true,
        stop: () => {},
        closeInternal: () => {},
      }),
    );
    act(() => live.result.current.toggleTheater());
    expect(movies.result.current.theater).toBe(true);
    act(() => movies.result.current.close());
    expect(live.result.current.theater).toBe(false);
    expect(fullscreenCalls()).toEqual([true, false]);
  });
});
