// The app store: one state container built from typed slices, persisted
// (enciphered) to local storage.
import { useMemo } from "react";
import { createStore, type StoreApi } from "zustand/vanilla";
import { useStore } from "zustand";
import { isInShell } from "../bridge";
import { credentials } from "../shell";
import { APP_IDENTITY, STORAGE_SALT } from "../config/build-settings";
import { sha256Hex } from "../lib/crypto/sha256";
import { createContentSlice } from "./content-slice";
import { readSettings, settingOf } from "./defaults";
import { createFilterSlice } from "./filter-slice";
import { createGuideMappingSlice } from "./guide-mapping-slice";
import { newId } from "./ids";
import { createInterfaceSlice } from "./interface-slice";
import { createLibrarySlice } from "./library-slice";
import { loadPersisted, startPersisting, type PersistenceDeps } from "./persistence";
import { createPlaylistSlice } from "./playlist-slice";
import type { AppState, StoreDeps } from "./store-types";
import type { Settings } from "./types";

export type { AppState } from "./store-types";

export function createAppStore(deps: StoreDeps): StoreApi<AppState> {
  return createStore<AppState>()((...a) => ({
    ...createPlaylistSlice(deps)(...a),
    ...createContentSlice(deps)(...a),
    ...createLibrarySlice(deps)(...a),
    ...createInterfaceSlice(deps)(...a),
    ...createFilterSlice(deps)(...a),
    ...createGuideMappingSlice(deps)(...a),
  }));
}

/** The store's passphrase: the storage salt with the application's stable identity. */
export function storePassphrase(): string {
  return sha256Hex(STORAGE_SALT + APP_IDENTITY);
}

// Outside the shell (a plain browser during development) there is no
// credential store: passwords then live in memory only.
const shellSecrets = {
  get: (id: string) => (isInShell() ? credentials.get(id) : Promise.resolve(null)),
  set: (id: string, password: string) => (isInShell() ? credentials.set(id, password) : Promise.resolve(null)),
  remove: (id: string) => (isInShell() ? credentials.remove(id) : Promise.resolve(null)),
};

export const appStore = createAppStore({ secrets: shellSecrets, now: () => new Date(), newId });

/** Reads the store from React components, re-rendering on change. */
export function useAppStore(): AppState;
export function useAppStore<T>(selector: (state: AppState) => T): T;
export function useAppStore<T>(selector?: (state: AppState) => T) {
  return useStore(appStore, selector ?? ((state: AppState) => state as unknown as T));
}

/**
 * The settings, every key filled from the defaults table: a settings object
 * stored by an older version may lack keys. Views read settings only so.
 */
export function useSettings(): Settings {
  const stored = useAppStore((s) => s.settings);
  return useMemo(() => readSettings(stored), [stored]);
}

/** One setting, with its default when the stored settings lack it. */
export function useSetting<K extends keyof Settings>(key: K): Settings[K] {
  return useAppStore((s) => settingOf(s.settings, key));
}

let persistence: ReturnType<typeof startPersisting> | null = null;
let hydration: Promise<void> | null = null;

function persistenceDeps(): PersistenceDeps {
  return { storage: window.localStorage, passphrase: storePassphrase(), secrets: shellSecrets };
}

/** Loads the stored state once and starts writing changes; await it before the first render. */
export function hydrateAppStore(): Promise<void> {
  hydration ??= (async () => {
    const deps = persistenceDeps();
    await loadPersisted(appStore, deps);
    persistence = startPersisting(appStore, deps);
  })();
  return hydration;
}

/** Stops writing the store (before all stored data is wiped); waits for a write under way. */
export async function stopPersistingAppStore(): Promise<void> {
  const current = persistence;
  persistence = null;
  await current?.stop();
}

export function flushAppStore(): Promise<void> {
  return persistence?.flush() ?? Promise.resolve();
}
