// "Clear App Storage": every cache, the sources' saved passwords, every
// local-storage entry and object-store database; the caller reloads, or first
// tells the user what could not be cleared.
import { channelCache } from "../../data/cache/channel-cache";
import { contentCache } from "../../data/cache/content-cache";
import { omdbCache } from "../../data/cache/omdb-cache";
import { PLAYLIST_FOLDER } from "../../data/m3u/playlist-copy";
import { credentials, files } from "../../shell";
import { appStore, stopPersistingAppStore } from "../../state/app-store";

type ResetStep = () => Promise<unknown> | unknown;

async function deleteObjectStoreDatabases(factory: IDBFactory | undefined = globalThis.indexedDB): Promise<void> {
  if (!factory?.databases) return;
  for (const { name } of await factory.databases()) if (name) factory.deleteDatabase(name);
}

const steps: { name: string; run: ResetStep }[] = [
  {
    name: "the saved passwords",
    // The store still holds the sources here: persisting stopped, memory did not.
    run: () => Promise.all(appStore.getState().playlists.map((p) => credentials.remove(p.id))),
  },
  { name: "the channel cache", run: () => channelCache.clearAll() },
  { name: "the legacy content cache", run: () => contentCache.clearAllContent() },
  { name: "the OMDb cache", run: () => omdbCache.clearAll() },
  {
    name: "the playlist copies",
    run: async () => {
      if (await files.exists(PLAYLIST_FOLDER)) await files.remove(PLAYLIST_FOLDER);
    },
  },
  { name: "the object store", run: () => deleteObjectStoreDatabases() },
];

/** Areas that keep data elsewhere (the guide store, its files, the EPG memory store) add their clearing here. */
export function registerResetStep(name: string, run: ResetStep): void {
  steps.push({ name, run });
}

/** Loads the interface afresh at its home page: the route lives in the hash, which a plain reload keeps. */
export function reloadAtHome(): void {
  window.location.replace(window.location.pathname + window.location.search);
}

/**
 * Clears what every step keeps and the local storage; answers the names of
 * what could not be cleared (each failure is logged), empty when all went.
 */
export async function resetAppStorage(): Promise<string[]> {
  await stopPersistingAppStore();
  const notCleared: string[] = [];
  for (const step of steps) {
    try {
      await step.run();
    } catch (error) {
      console.error(`[Storage] Failed to clear ${step.name}:`, error);
      notCleared.push(step.name);
    }
  }
  window.localStorage.clear();
  return notCleared;
}
