// Background timers of the sources: the periodic refresh of the active
// source and the periodic re-authentication of the active Xtream account.
import { useEffect } from "react";
import { loadM3UPlaylist } from "../../data/m3u/load-m3u";
import { xtreamClient } from "../../data/xtream/xtream-api";
import { appStore, useAppStore, useSetting } from "../../state/app-store";
import { isRefreshDue, refreshSource } from "./source-refresh";

const HOUR_MS = 3_600_000;
export const FIRST_REFRESH_DELAY_MS = 5_000;

function refreshActive(intervalHours: number): void {
  const state = appStore.getState();
  const now = Date.now();
  for (const playlist of state.playlists) {
    if (!isRefreshDue(playlist, state.activePlaylistId, intervalHours, now)) continue;
    void refreshSource(playlist, {
      authenticate: (c) => xtreamClient(c).authenticate(),
      loadM3UPlaylist: (playlistId, url) => loadM3UPlaylist(playlistId, url),
      updatePlaylist: (id, changes) => appStore.getState().updatePlaylist(id, changes),
      setChannels: (list) => appStore.getState().setChannels(list),
      isActive: (id) => appStore.getState().activePlaylistId === id,
      now: () => new Date(),
    });
  }
}

export function useSourceAutoRefresh(): void {
  const interval = useSetting("playlistRefreshInterval");
  const sourceIds = useAppStore((s) => s.playlists.map((p) => p.id).join("\n"));

  useEffect(() => {
    if (!interval || interval <= 0) return;
    const first = setTimeout(() => refreshActive(interval), FIRST_REFRESH_DELAY_MS);
    const every = setInterval(() => refreshActive(interval), interval * HOUR_MS);
    return () => {
      clearTimeout(first);
      clearInterval(every);
    };
  }, [interval, sourceIds]);
}

export function useReauthenticationTimer(): void {
  const interval = useSetting("epgRefreshInterval");

  useEffect(() => {
    if (!interval || interval <= 0) return;
    const timer = setInterval(() => {
      const active = appStore.getState().getActivePlaylist();
      if (!active?.server || !active.username || !active.password) return;
      xtreamClient({ server: active.server, username: active.username, password: active.password })
        .authenticate()
        .catch((error) => console.error("EPG Auto-refresh failed", error));
    }, interval * HOUR_MS);
    return () => clearInterval(timer);
  }, [interval]);
}
