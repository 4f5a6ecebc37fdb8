import { renderHook } from "@testing-library/react";
import { act } from "react";
import { afterEach, describe, expect, it } from "vitest";
import { appStore } from "../../state/app-store";
import { DEFAULT_SETTINGS } from "../../state/defaults";
import { installFakeBridge, type FakeBridge } from "../../test/fake-bridge";
import { useAnimationEffects, useMinimizeToTray } from "./use-app-startup";

let bridge: FakeBridge | undefined;
afterEach(() => bridge?.restore());

describe("settings the frame applies", () => {
  it("Animation effects: off marks the root, on clears it again", () => {
    appStore.setState({ settings: { ...DEFAULT_SETTINGS, animationEffects: false } });
    renderHook(() => useAnimationEffects());
    expect(document.documentElement.getAttribute("data-animations")).toBe("off");
    act(() => appStore.getState().updateSettings({ animationEffects: true }));
    expect(document.documentElement.hasAttribute("data-animations")).toBe(false);
  });

  it("Minimize to tray: the core hears the setting at start and on every change", async () => {
    bridge = installFakeBridge({ window_set_hide_on_close: () => null });
    appStore.setState({ settings: { ...DEFAULT_SETTINGS } });
    renderHook(() => useMinimizeToTray());
    act(() => appStore.getState().updateSettings({ minimizeToTray: false }));
    await act(() => new Promise((r) => setTimeout(r, 10)));
    expect(bridge.calls.filter((c) => c.name === "window_set_hide_on_close").map((c) => c.args.enabled)).toEqual([
      true,
      false,
    ]);
  });
});
