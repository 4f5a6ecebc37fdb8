import { renderHook, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { installFakeBridge } from "../../test/fake-bridge";

let finishWrite: () => void = () => {};
vi.mock("../../state/app-store", () => ({
  flushAppStore: vi.fn(() => new Promise<void>((resolve) => (finishWrite = resolve))),
}));

const { useStoreSavedBeforeQuit } = await import("./save-before-quit");

afterEach(() => vi.restoreAllMocks());

describe("the store is written before the application ends", () => {
  it.each([
    ["Quit or the system ending it", "app-quit-requested", "app_quit_ready"],
    ["the close button", "window-close-requested", "window_close"],
  ])("%s: the answer that lets it end waits for the write", async (_, event, answer) => {
    const bridge = installFakeBridge({ window_set_close_guard: () => null, [answer]: () => null });
    const { unmount } = renderHook(() => useStoreSavedBeforeQuit());
    // The core asks the page before it ends only while the guard is on.
    await waitFor(() => expect(bridge.calls.some((c) => c.name === "window_set_close_guard")).toBe(true));

    bridge.emit(event, null);
    await new Promise((r) => setTimeout(r, 20));
    expect(bridge.calls.map((c) => c.name)).not.toContain(answer);
    finishWrite();
    await waitFor(() => expect(bridge.calls.map((c) => c.name)).toContain(answer));
    unmount();
    bridge.restore();
  });
});
