import { afterEach, describe, expect, it, vi } from "vitest";

afterEach(() => {
  vi.resetModules();
  vi.restoreAllMocks();
});

describe("the update check at start-up", () => {
  it.each([
    [true, 1],
    [false, 0],
  ])("with Check for updates %s runs %i time(s), once per launch", async (checkUpdates, runs) => {
    // A fresh launch: the store, the integrations and the once-per-launch flag anew.
    vi.resetModules();
    const { appStore } = await import("../../state/app-store");
    const { registerFrameIntegrations } = await import("../integrations");
    const { runOncePerLaunch } = await import("./use-app-startup");
    const checkForUpdates = vi.fn(async () => {});
    registerFrameIntegrations({ checkForUpdates });
    appStore.getState().updateSettings({ checkUpdates });

    runOncePerLaunch();
    runOncePerLaunch();
    expect(checkForUpdates).toHaveBeenCalledTimes(runs);
  });
});
