import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { WindowControl } from "./window-control";
import { restoreWindow, watchWindow } from "./window-state";

function fakeWindow(scale = 1) {
  const handlers: Record<string, () => void> = {};
  const calls: string[] = [];
  const win: WindowControl = {
    unminimize: async () => calls.push("unminimize"),
    show: async () => calls.push("show"),
    setFocus: async () => calls.push("focus"),
    minimize: async () => calls.push("minimize"),
    setSize: async (s) => calls.push(`size ${s.width}x${s.height}`),
    setPosition: async (p) => calls.push(`position ${p.x},${p.y}`),
    innerSize: async () => ({ width: 1200 * scale, height: 700 * scale }),
    outerPosition: async () => ({ x: 40, y: 30 }),
    scaleFactor: async () => scale,
    onResized: async (h) => ((handlers.resized = h), () => delete handlers.resized),
    onMoved: async (h) => ((handlers.moved = h), () => delete handlers.moved),
    onCloseRequested: async () => () => {},
  };
  return { win, calls, handlers };
}

describe("window geometry", () => {
  beforeEach(() => localStorage.clear());
  afterEach(() => vi.useRealTimers());

  it.each([
    [{ width: 640, height: 480 }, "size 800x600"],
    [{ width: 1000, height: 500 }, "size 1000x600"],
    [{ width: 1300, height: 850 }, "size 1300x850"],
  ])("restores a stored size of %j as at least 800 × 600", async (stored, expected) => {
    localStorage.setItem("windowSize", JSON.stringify(stored));
    localStorage.setItem("windowPosition", JSON.stringify({ x: 10, y: 20 }));
    const { win, calls } = fakeWindow();
    await restoreWindow(win, localStorage);
    expect(calls).toEqual(["unminimize", "show", "focus", expected, "position 10,20"]);
  });

  it("keeps the shell's geometry when nothing or nonsense is stored", async () => {
    const { win, calls } = fakeWindow();
    await restoreWindow(win, localStorage);
    localStorage.setItem("windowSize", "{not json");
    const spy = vi.spyOn(console, "error").mockImplementation(() => {});
    await restoreWindow(win, localStorage);
    expect(calls.filter((c) => c.startsWith("size"))).toEqual([]);
    expect(spy).toHaveBeenCalledWith("Failed to restore window size:", expect.anything());
    spy.mockRestore();
  });

  it("saves the logical size and outer position once, 500 ms after the last change", async () => {
    vi.useFakeTimers();
    const { win, handlers } = fakeWindow(2);
    const stop = await watchWindow(win, localStorage);
    handlers.resized();
    await vi.advanceTimersByTimeAsync(400);
    handlers.moved();
    await vi.advanceTimersByTimeAsync(400);
    expect(localStorage.getItem("windowSize")).toBeNull();
    await vi.advanceTimersByTimeAsync(100);
    expect(JSON.parse(localStorage.getItem("windowSize")!)).toEqual({ width: 1200, height: 700 });
    expect(JSON.parse(localStorage.getItem("windowPosition")!)).toEqual({ x: 40, y: 30 });
    stop();
    expect(handlers.resized).toBeUndefined();
  });
});
