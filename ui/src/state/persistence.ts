// Writes the persisted part of the app store to local storage, enciphered,
// after every change, and reads it back once at start (with migrations and
// the move of older clear secrets to their safe forms).
import type { StoreApi } from "zustand";
import { decryptText, encryptText } from "../lib/crypto/openssl-aes";
import { migrateState, STORE_VERSION } from "./migrations";
import { hashPin, isHashedPin } from "./parental-pin";
import type { AppState } from "./store-types";
import { PERSISTED_KEYS, type PersistedState, type Playlist } from "./types";

export const STORAGE_KEY = "zozedivure-storage-v2";

export interface PersistenceDeps {
  storage: Storage;
  passphrase: string;
  secrets: {
    get(playlistId: string): Promise<string | null>;
    set(playlistId: string, password: string): Promise<unknown>;
  };
}

function withoutPassword(playlist: Playlist): Playlist {
  if (!("password" in playlist)) return playlist;
  const copy = { ...playlist };
  delete copy.password;
  return copy;
}

/**
 * The persisted fields in their stored order, with passwords removed except
 * those the credential store has not taken yet (they stay where they were).
 */
export function persistedSubset(state: PersistedState & { unsavedPasswords?: readonly string[] }): PersistedState {
  const subset = {} as Record<string, unknown>;
  for (const key of PERSISTED_KEYS) subset[key] = state[key];
  const unsaved = new Set(state.unsavedPasswords ?? []);
  (subset as unknown as PersistedState).playlists = state.playlists.map((p) =>
    unsaved.has(p.id) ? p : withoutPassword(p),
  );
  return subset as unknown as PersistedState;
}

function isQuotaError(error: unknown): boolean {
  const e = error as { name?: string; code?: number } | null;
  return e?.name === "QuotaExceededError" || e?.code === 22 || e?.name === "NS_ERROR_DOM_QUOTA_REACHED";
}

function logStorageUsage(storage: Storage): void {
  let total = 0;
  for (let i = 0; i < storage.length; i++) {
    const key = storage.key(i);
    if (key === null) continue;
    const kb = ((key.length + (storage.getItem(key)?.length ?? 0)) * 2) / 1024;
    total += kb;
    console.error(`[Storage] ${key}: ${kb.toFixed(2)} KB`);
  }
  console.error(`[Storage] Total: ${total.toFixed(2)} KB`);
}

export async function writePersisted(
  state: PersistedState & { unsavedPasswords?: readonly string[] },
  deps: PersistenceDeps,
): Promise<void> {
  try {
    const text = JSON.stringify({ state: persistedSubset(state), version: STORE_VERSION });
    const encoded = await encryptText(text, deps.passphrase);
    deps.storage.setItem(STORAGE_KEY, encoded);
    const readBack = deps.storage.getItem(STORAGE_KEY);
    if (readBack === null) console.error("[Storage] CRITICAL: Data was not written", STORAGE_KEY);
    else if (readBack !== encoded) console.error("[Storage] CRITICAL: Data verification failed for key:", STORAGE_KEY);
  } catch (error) {
    console.error("[Storage] Failed to encrypt/save storage for key:", STORAGE_KEY, error);
    if (isQuotaError(error)) {
      console.error("[Storage] QUOTA EXCEEDED!");
      logStorageUsage(deps.storage);
    }
  }
}

const isList = Array.isArray;
const isRecord = (v: unknown): v is Record<string, unknown> => !!v && typeof v === "object" && !isList(v);

/** Which stored values may replace a default: only the persisted fields, each of its own kind. */
const ACCEPTS: Record<(typeof PERSISTED_KEYS)[number], (v: unknown) => boolean> = {
  playlists: isList,
  activePlaylistId: (v) => v === null || typeof v === "string",
  favorites: isList,
  recentlyWatched: isList,
  notifications: isList,
  multiViewSlots: isList,
  settings: isRecord,
  contentFilters: isRecord,
  hiddenCategories: isList,
  hiddenVodCategories: isList,
  hiddenSeriesCategories: isList,
  hiddenChannels: isList,
  parentalPin: (v) => v === null || typeof v === "string",
  lockedCategories: isList,
  guideMappings: isRecord,
};

async function readStored(
  deps: PersistenceDeps,
): Promise<{ state: Record<string, unknown>; migrated: boolean } | null> {
  const raw = deps.storage.getItem(STORAGE_KEY);
  if (raw === null) {
    console.log("[Storage] No data found for key:", STORAGE_KEY);
    return null;
  }
  let text: string;
  try {
    text = await decryptText(raw, deps.passphrase);
  } catch (error) {
    console.error("[Storage] Failed to decrypt storage for key:", STORAGE_KEY, error);
    return null;
  }
  if (!text) {
    console.error("[Storage] Decryption returned empty string for key:", STORAGE_KEY);
    return null;
  }
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch (error) {
    console.error("[Storage] Stored state is not valid JSON for key:", STORAGE_KEY, error);
    return null;
  }
  if (!isRecord(parsed)) return null;
  const state = isRecord(parsed.state) ? parsed.state : {};
  if (typeof parsed.version === "number" && parsed.version !== STORE_VERSION) {
    return { state: migrateState(state, parsed.version), migrated: true };
  }
  return { state, migrated: false };
}

/**
 * Loads the stored state into the store. Returns after passwords are back in
 * memory and any correction has been written.
 */
export async function loadPersisted(store: StoreApi<AppState>, deps: PersistenceDeps): Promise<void> {
  const stored = await readStored(deps);
  if (!stored) return;
  const merged: Partial<AppState> = {};
  for (const key of PERSISTED_KEYS) {
    const value = stored.state[key];
    if (value !== undefined && ACCEPTS[key](value)) (merged as Record<string, unknown>)[key] = value;
  }
  let corrected = stored.migrated;
  if (typeof merged.parentalPin === "string" && !isHashedPin(merged.parentalPin)) {
    merged.parentalPin = hashPin(merged.parentalPin);
    corrected = true;
  }
  if (merged.playlists) {
    // A damaged record is dropped rather than all of them.
    merged.playlists = merged.playlists.filter((p) => isRecord(p) && typeof p.id === "string");
    if (merged.playlists.some((p) => typeof p.password === "string" && p.password !== "")) corrected = true;
    const restored = await Promise.all(merged.playlists.map((p) => restorePassword(p, deps)));
    merged.playlists = restored.map((r) => r.playlist);
    merged.unsavedPasswords = restored.filter((r) => r.unsaved).map((r) => r.playlist.id);
  }
  store.setState(merged);
  if (corrected) await writePersisted(store.getState(), deps);
  console.log("[Persist] State rehydrated from storage");
  console.log("[Persist] Rehydrated playlists count:", store.getState().playlists.length);
}

/**
 * Moves a password still kept in the persisted form into the credential
 * store (`unsaved` when the store refuses it: it then stays where it was), or
 * reads it back from there.
 */
async function restorePassword(
  playlist: Playlist,
  deps: PersistenceDeps,
): Promise<{ playlist: Playlist; unsaved: boolean }> {
  if (typeof playlist.password === "string" && playlist.password !== "") {
    try {
      await deps.secrets.set(playlist.id, playlist.password);
      return { playlist, unsaved: false };
    } catch (error) {
      console.error("[Storage] Failed to move a playlist password to the credential store:", String(error));
      return { playlist, unsaved: true };
    }
  }
  const copy = withoutPassword(playlist);
  if (playlist.type !== "xtream") return { playlist: copy, unsaved: false };
  try {
    const password = await deps.secrets.get(playlist.id);
    return { playlist: password ? { ...copy, password } : copy, unsaved: false };
  } catch (error) {
    console.error("[Storage] Failed to read a playlist password from the credential store:", String(error));
    return { playlist: copy, unsaved: false };
  }
}

/** True when a change touched what is written: the persisted fields or the passwords kept with them. */
function changesPersisted(state: AppState, previous: AppState): boolean {
  return (
    state.unsavedPasswords !== previous.unsavedPasswords || PERSISTED_KEYS.some((key) => state[key] !== previous[key])
  );
}

/**
 * Writes after every change of what is stored (a channel list or a loading
 * flag changes often and is not stored). Writes never overlap: a change
 * during a write schedules one more write of the then latest state.
 */
export function startPersisting(store: StoreApi<AppState>, deps: PersistenceDeps) {
  let writing: Promise<void> | null = null;
  let dirty = false;
  let stopped = false;

  const run = async () => {
    while (dirty && !stopped) {
      dirty = false;
      await writePersisted(store.getState(), deps);
    }
    writing = null;
  };
  const unsubscribe = store.subscribe((state, previous) => {
    if (stopped || !changesPersisted(state, previous)) return;
    dirty = true;
    writing ??= run();
  });
  return {
    /** Resolves once every change so far is written. */
    flush: async () => {
      while (writing) await writing;
    },
    /** Stops writing; resolves once a write already under way has finished. */
    async stop() {
      stopped = true;
      unsubscribe();
      while (writing) await writing;
    },
  };
}
