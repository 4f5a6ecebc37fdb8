import { renderHook } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { XtreamClient, type XtreamCredentials } from "../../data/xtream/xtream-api";
import { appStore } from "../../state/app-store";
import type { Settings } from "../../state/types";
import { useReauthenticationTimer, useSourceAutoRefresh } from "./use-source-timers";

const HOUR = 3_600_000;

describe("source timers", () => {
  const before = appStore.getState();
  afterEach(() => {
    vi.useRealTimers();
    vi.restoreAllMocks();
    appStore.setState({
      settings: before.settings,
      playlists: before.playlists,
      activePlaylistId: before.activePlaylistId,
    });
  });

  it("run every 24 h (refresh) and 12 h (re-authentication) when the stored settings lack the keys", async () => {
    vi.useFakeTimers({ now: Date.UTC(2026, 0, 1) });
    const account = { server: "http://s", username: "u", password: "p" };
    appStore.setState({
      settings: { theme: "dark" } as Settings, // stored by an older version
      playlists: [
        { id: "x", name: "X", type: "xtream", active: true, ...account, lastRefreshed: new Date().toISOString() },
      ],
      activePlaylistId: "x",
    });
    const accounts: XtreamCredentials[] = [];
    const authenticate = vi.spyOn(XtreamClient.prototype, "authenticate").mockImplementation(function (
      this: XtreamClient,
    ) {
      accounts.push(this.account);
      return Promise.resolve({ user_info: { auth: 1 } });
    });
    renderHook(() => {
      useSourceAutoRefresh();
      useReauthenticationTimer();
    });
    await vi.advanceTimersByTimeAsync(12 * HOUR);
    expect(authenticate).toHaveBeenCalledTimes(1); // re-authentication
    await vi.advanceTimersByTimeAsync(12 * HOUR);
    expect(authenticate).toHaveBeenCalledTimes(3); // re-authentication and the daily refresh
    expect(accounts).toEqual([account, account, account]);
  });
});
