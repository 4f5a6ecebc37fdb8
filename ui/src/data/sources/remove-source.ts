// Removing a source with everything kept for it. Each step is logged and a
// failing step does not stop the next: the source is always removed.
import type { StoreApi } from "zustand";
import type { AppState } from "../../state/store-types";
import { channelCache } from "../cache/channel-cache";
import { contentCache } from "../cache/content-cache";
import { removePlaylistCopy } from "../m3u/playlist-copy";

export interface CleanupStep {
  name: string;
  run(playlistId: string): Promise<unknown> | unknown;
}

/**
 * `before` are the cleanups other areas own (the guide store, its file
 * folder, the EPG memory store); they run first, in order.
 */
export async function removeSource(
  playlistId: string,
  { before = [], store }: { before?: CleanupStep[]; store: StoreApi<AppState> },
): Promise<void> {
  const steps: CleanupStep[] = [
    ...before,
    { name: "channel cache", run: (id) => channelCache.deletePlaylist(id) },
    { name: "legacy content cache", run: (id) => contentCache.clearContent(id) },
    { name: "local playlist copy", run: (id) => removePlaylistCopy(id) },
  ];
  for (const step of steps) {
    try {
      await step.run(playlistId);
      console.log(`[Settings] Removed ${step.name} of playlist ${playlistId}`);
    } catch (error) {
      console.error(`[Settings] Failed to remove ${step.name} of playlist ${playlistId}:`, error);
    }
  }
  const state = store.getState();
  state.setChannels([]);
  state.clearHiddenContent(playlistId);
  state.removePlaylist(playlistId);
}
