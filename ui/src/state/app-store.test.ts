import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { decryptText, encryptText } from "../lib/crypto/openssl-aes";
import { activeFilters } from "./active-filters";
import { settingOf } from "./defaults";
import { entriesOfSource, historyEntryOf } from "./history";
import { createAppStore } from "./app-store";
import { loadPersisted, startPersisting, STORAGE_KEY, type PersistenceDeps } from "./persistence";

import type { StoreDeps } from "./store-types";
import type { HistoryEntry } from "./types";

const PASSPHRASE = "a".repeat(64);

function setup(now = new Date("2026-03-15T12:00:00Z")) {
  const vault = new Map<string, string>();
  let counter = 0;
  const secrets = {
    get: vi.fn(async (id: string) => vault.get(id) ?? null),
    set: vi.fn(async (id: string, pw: string) => void vault.set(id, pw)),
    remove: vi.fn(async (id: string) => void vault.delete(id)),
  };
  const clock = { now };
  const deps: StoreDeps = { secrets, now: () => clock.now, newId: () => `id-${++counter}` };
  const store = createAppStore(deps);
  const persistence: PersistenceDeps = { storage: localStorage, passphrase: PASSPHRASE, secrets };
  return { store, secrets, vault, clock, persistence };
}

async function storedJson() {
  return JSON.parse(await decryptText(localStorage.getItem(STORAGE_KEY)!, PASSPHRASE));
}

async function writeStored(state: unknown, version: number) {
  localStorage.setItem(STORAGE_KEY, await encryptText(JSON.stringify({ state, version }), PASSPHRASE));
}

beforeEach(() => localStorage.clear());
afterEach(() => vi.restoreAllMocks());

describe("app store: playlists", () => {
  it("starts with the welcome notification, default settings and no playlists", async () => {
    const { store, persistence } = setup();
    const log = vi.spyOn(console, "log").mockImplementation(() => {});
    await loadPersisted(store, persistence);
    const s = store.getState();
    expect(log).toHaveBeenCalledWith("[Storage] No data found for key:", STORAGE_KEY);
    expect(s.playlists).toEqual([]);
    expect(s.activePlaylistId).toBeNull();
    expect(s.notifications).toEqual([
      expect.objectContaining({ id: "welcome", title: "Welcome to KestroIPT", type: "success", read: false }),
    ]);
    expect(s.settings.userAgent).toBe("Wink/1.31.1");
    expect(s.multiViewSlots.map((slot) => slot.isMuted)).toEqual([false, true, true, true]);
    expect(s.isParentalLocked).toBe(true);
  });

  it("adds without changing the active playlist unless the record is active", () => {
    const { store } = setup();
    const s = () => store.getState();
    s().addPlaylist({ name: "A", type: "m3u", active: true });
    s().addPlaylist({ name: "B", type: "m3u", active: false });
    expect(s().activePlaylistId).toBe("id-1");
    s().addPlaylist({ id: "given", name: "C", type: "m3u", active: true });
    expect(s().activePlaylistId).toBe("given");
    expect(s().playlists.map((p) => [p.id, p.active])).toEqual([
      ["id-1", false],
      ["id-2", false],
      ["given", true],
    ]);
    expect(s().playlists[0].lastRefreshed).toBe("2026-03-15T12:00:00.000Z");
  });

  it("removing the active playlist activates the first remaining; the last leaves none; both clear auto-load categories and the source's guide channels", () => {
    const { store } = setup();
    const s = () => store.getState();
    s().addPlaylist({ id: "a", name: "A", type: "m3u" });
    s().addPlaylist({ id: "b", name: "B", type: "m3u", active: true });
    s().updateSettings({ epgAutoLoadCategories: ["News"] });
    s().setGuideMapping("a", "BBC One", "bbc1.uk");
    s().setGuideMapping("b", "ITV", "itv1.uk");
    s().removePlaylist("a");
    expect(s().settings.epgAutoLoadCategories).toEqual([]);
    expect(s().guideMappings).toEqual({ b: { ITV: "itv1.uk" } });
    expect(s().activePlaylistId).toBe("b");
    s().addPlaylist({ id: "c", name: "C", type: "m3u" });
    s().removePlaylist("b");
    expect(s().activePlaylistId).toBe("c");
    expect(s().getActivePlaylist()?.id).toBe("c");
    s().removePlaylist("c");
    expect(s().activePlaylistId).toBeNull();
    expect(s().getActivePlaylist()).toBeNull();
  });

  it("switching the active playlist empties the content lists only when it changes", () => {
    const { store } = setup();
    const s = () => store.getState();
    s().addPlaylist({ id: "a", name: "A", type: "m3u", active: true });
    s().setChannels([{ name: "x", stream_id: 1 }]);
    s().setActivePlaylist("a");
    expect(s().channels).toHaveLength(1);
    s().setActivePlaylist("b");
    expect(s().channels).toEqual([]);
  });

  it("writes the stored fields when they change, and nothing for a catalogue or a flag", async () => {
    const { store, persistence } = setup();
    const writer = startPersisting(store, persistence);
    const setItem = vi.spyOn(Storage.prototype, "setItem");
    store.getState().setMovies([{ id: 1, name: "A movie", stream_id: 1 }]);
    store.getState().setChannels([{ name: "A channel", stream_id: 2 }]);
    await writer.flush();
    expect(setItem).not.toHaveBeenCalled();

    store.getState().addPlaylist({ id: "m", name: "M", type: "m3u" });
    await writer.flush();
    expect(setItem).toHaveBeenCalledWith(STORAGE_KEY, expect.any(String));
    expect((await storedJson()).state.playlists.map((p: { id: string }) => p.id)).toEqual(["m"]);
    setItem.mockRestore();
    await writer.stop();
  });

  it("keeps passwords in the credential store only", async () => {
    const { store, persistence, secrets, vault } = setup();
    const writer = startPersisting(store, persistence);
    store
      .getState()
      .addPlaylist({ id: "x1", name: "X", type: "xtream", server: "http://s", username: "u", password: "s3cret" });
    await writer.flush();
    expect(vault.get("x1")).toBe("s3cret");
    expect(JSON.stringify(await storedJson())).not.toContain("s3cret");
    expect(store.getState().playlists[0].password).toBe("s3cret");

    const reloaded = setup();
    reloaded.vault.set("x1", "s3cret");
    await loadPersisted(reloaded.store, { ...persistence, secrets: reloaded.secrets });
    expect(reloaded.store.getState().playlists[0].password).toBe("s3cret");

    store.getState().removePlaylist("x1");
    expect(secrets.remove).toHaveBeenCalledWith("x1");
    await writer.stop();
  });
});

describe("app store: passwords the credential store refuses", () => {
  const refuse = () =>
    Promise.reject(new Error("Object does not exist at path /org/freedesktop/secrets/collection/login"));

  it("keeps a stored password where it was until the move succeeds", async () => {
    vi.spyOn(console, "log").mockImplementation(() => {});
    vi.spyOn(console, "error").mockImplementation(() => {});
    await writeStored({ playlists: [{ id: "x", name: "X", type: "xtream", password: "pw!" }] }, 9);
    const locked = setup();
    locked.secrets.set.mockImplementation(refuse);
    await loadPersisted(locked.store, locked.persistence);
    expect(locked.store.getState().playlists[0].password).toBe("pw!");
    expect(locked.store.getState().unsavedPasswords).toEqual(["x"]);
    expect((await storedJson()).state.playlists[0].password).toBe("pw!");

    const unlocked = setup();
    await loadPersisted(unlocked.store, unlocked.persistence);
    expect(unlocked.vault.get("x")).toBe("pw!");
    expect(unlocked.store.getState().unsavedPasswords).toEqual([]);
    expect(JSON.stringify(await storedJson())).not.toContain("pw!");
  });

  it("keeps a new or changed password in the persisted form while the credential store refuses it", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    const { store, persistence, secrets, vault } = setup();
    secrets.set.mockImplementation(refuse);
    const writer = startPersisting(store, persistence);
    store
      .getState()
      .addPlaylist({ id: "x1", name: "X", type: "xtream", server: "http://s", username: "u", password: "first" });
    await vi.waitFor(() => expect(store.getState().unsavedPasswords).toEqual(["x1"]));
    await writer.flush();
    expect((await storedJson()).state.playlists[0].password).toBe("first");

    secrets.set.mockImplementation(async (id: string, pw: string) => void vault.set(id, pw));
    store.getState().updatePlaylist("x1", { password: "second" });
    await vi.waitFor(() => expect(store.getState().unsavedPasswords).toEqual([]));
    await writer.flush();
    expect(vault.get("x1")).toBe("second");
    expect(JSON.stringify(await storedJson())).not.toMatch(/first|second/);
    await writer.stop();
  });
});

describe("app store: favourites and history", () => {
  it("isFavorite compares item ids by identity and respects the playlist", () => {
    const { store } = setup();
    const s = () => store.getState();
    s().addPlaylist({ id: "p1", name: "P", type: "m3u", active: true });
    s().addFavorite({ type: "channel", itemId: "123", name: "One" });
    expect(s().isFavorite("channel", "123")).toBe(true);
    expect(s().isFavorite("channel", 123)).toBe(false);
    s().addPlaylist({ id: "p2", name: "Q", type: "m3u", active: true });
    expect(s().isFavorite("channel", "123")).toBe(false);
  });

  it("re-watching updates in place; a 51st item drops the last entry", () => {
    const { store, clock } = setup();
    const s = () => store.getState();
    for (let i = 1; i <= 50; i++) s().addToRecentlyWatched({ type: "movie", itemId: i, name: `M${i}` });
    const before = s().recentlyWatched[10];
    clock.now = new Date("2026-03-16T00:00:00Z");
    s().addToRecentlyWatched({ type: "movie", itemId: before.itemId, name: "Renamed", progress: 40 });
    expect(s().recentlyWatched[10]).toMatchObject({
      id: before.id,
      name: "Renamed",
      progress: 40,
      watchedAt: "2026-03-16T00:00:00.000Z",
    });
    expect(s().recentlyWatched).toHaveLength(50);
    s().addToRecentlyWatched({ type: "movie", itemId: 51, name: "M51" });
    expect(s().recentlyWatched).toHaveLength(50);
    expect(s().recentlyWatched[0].itemId).toBe(51);
    expect(s().recentlyWatched.some((e) => e.itemId === 1)).toBe(false);
  });

  it("keeps a movie and a series with the same item id as two entries", () => {
    const { store } = setup();
    const s = () => store.getState();
    s().addToRecentlyWatched({ type: "movie", itemId: 7, name: "Film" });
    s().addToRecentlyWatched({ type: "series", itemId: 7, name: "Show" });
    s().addToRecentlyWatched({ type: "movie", itemId: 7, name: "Film", progress: 30 });
    expect(s().recentlyWatched.map((e) => [e.type, e.name, e.progress])).toEqual([
      ["series", "Show", undefined],
      ["movie", "Film", 30],
    ]);
  });

  it("keeps the same item of two sources as two entries, each with its source", () => {
    const { store } = setup();
    const s = () => store.getState();
    store.setState({
      recentlyWatched: [{ id: "old", type: "movie", itemId: 9, name: "Before sources", watchedAt: "" }],
    });
    s().addPlaylist({ id: "p1", name: "P", type: "m3u", active: true });
    s().addToRecentlyWatched({ type: "movie", itemId: 7, name: "P's film", progress: 40 });
    // An entry kept before entries carried a source is taken over, not doubled.
    s().addToRecentlyWatched({ type: "movie", itemId: 9, name: "Nine" });
    s().addPlaylist({ id: "p2", name: "Q", type: "m3u", active: true });
    s().addToRecentlyWatched({ type: "movie", itemId: 7, name: "Q's film", progress: 90 });
    expect(s().recentlyWatched.map((e) => [e.name, e.playlistId, e.progress])).toEqual([
      ["Q's film", "p2", 90],
      ["P's film", "p1", 40],
      ["Nine", "p1", undefined],
    ]);
  });

  it.each<[string | null, string[]]>([
    ["p1", ["mine", "before sources"]],
    ["p2", ["theirs", "before sources"]],
    [null, ["before sources"]],
  ])("the entries of source %s are its own and those kept before sources", (source, names) => {
    const kept: HistoryEntry[] = [
      { id: "a", type: "movie", itemId: 7, name: "mine", playlistId: "p1", watchedAt: "" },
      { id: "b", type: "movie", itemId: 7, name: "theirs", playlistId: "p2", watchedAt: "" },
      { id: "c", type: "movie", itemId: 8, name: "before sources", watchedAt: "" },
    ];
    expect(entriesOfSource(kept, source).map((e) => e.name)).toEqual(names);
  });

  it("keeps the source with each history entry: the same id in another source is another item", () => {
    const { store } = setup();
    const s = () => store.getState();
    s().addPlaylist({ id: "p1", name: "P", type: "m3u", active: true });
    s().addToRecentlyWatched({ type: "movie", itemId: 3, name: "Film in P", progress: 40 });
    s().addPlaylist({ id: "p2", name: "Q", type: "m3u", active: true });
    s().addToRecentlyWatched({ type: "movie", itemId: 3, name: "Film in Q", progress: 90 });
    s().addToRecentlyWatched({ type: "movie", itemId: 3, name: "Film in Q", progress: 120 });
    expect(s().recentlyWatched.map((e) => [e.playlistId, e.name, e.progress])).toEqual([
      ["p2", "Film in Q", 120],
      ["p1", "Film in P", 40],
    ]);
    expect(historyEntryOf(s().recentlyWatched, "movie", "3", "p1")?.progress).toBe(40);
  });

  it("cleanup keeps entries from the same clock time 30 days ago on, and drops unreadable times", () => {
    const now = new Date(2026, 5, 20, 15, 0, 0); // local time
    const { store } = setup(now);
    const at = (d: Date) => d.toISOString();
    const entries: HistoryEntry[] = [
      { id: "later", type: "movie", itemId: 1, watchedAt: at(new Date(2026, 4, 21, 16, 0, 0)) },
      { id: "exact", type: "movie", itemId: 2, watchedAt: at(new Date(2026, 4, 21, 15, 0, 0)) },
      { id: "earlier", type: "movie", itemId: 3, watchedAt: at(new Date(2026, 4, 21, 14, 0, 0)) },
      { id: "broken", type: "movie", itemId: 4, watchedAt: "not a date" },
    ];
    store.setState({ recentlyWatched: entries });
    store.getState().cleanupRecentlyWatched();
    expect(store.getState().recentlyWatched.map((e) => e.id)).toEqual(["later", "exact"]);
  });

  it("caps notifications at 50, newest first", () => {
    const { store } = setup();
    for (let i = 0; i < 55; i++) store.getState().addNotification(`t${i}`, "m", "info");
    const list = store.getState().notifications;
    expect(list).toHaveLength(50);
    expect(list[0].title).toBe("t54");
  });
});

describe("app store: filters and parental lock", () => {
  it("keeps filters per playlist and binds them to the active one", () => {
    const { store } = setup();
    const s = () => store.getState();
    activeFilters(s()).hideChannel("9"); // no active playlist: nothing happens
    expect(s().contentFilters).toEqual({});
    s().addPlaylist({ id: "p", name: "P", type: "m3u", active: true });
    const f = activeFilters(s());
    f.toggleCategoryVisibility("News");
    f.hideAllVodCategories(["1", "2"]);
    f.hideAllVodCategories(["2", "3"]);
    f.hideChannel("9");
    f.hideChannel("9");
    expect(s().getPlaylistFilters("p")).toEqual({
      hiddenCategories: ["News"],
      hiddenVodCategories: ["1", "2", "3"],
      hiddenSeriesCategories: [],
      hiddenChannels: ["9", "9"],
    });
    activeFilters(s()).unhideChannel("9");
    activeFilters(s()).toggleCategoryVisibility("News");
    expect(activeFilters(s()).hiddenChannels).toEqual([]);
    expect(activeFilters(s()).hiddenCategories).toEqual([]);
    expect(s().getPlaylistFilters(null).hiddenCategories).toEqual([]);
  });

  it("stores the PIN only as a salted hash and unlocks with the right one", () => {
    const { store } = setup();
    const s = () => store.getState();
    expect(s().unlockParentalControl("1234")).toBe(false);
    s().setParentalPin("1234");
    expect(s().parentalPin).toMatch(/^[0-9a-f]{32}:[0-9a-f]{64}$/);
    expect(s().unlockParentalControl("0000")).toBe(false);
    expect(s().isParentalLocked).toBe(true);
    expect(s().unlockParentalControl("1234")).toBe(true);
    expect(s().isParentalLocked).toBe(false);
    s().setParentalPin(null);
    expect(s().parentalPin).toBeNull();
    expect(s().isParentalLocked).toBe(true);
  });
});

describe("app store: persistence", () => {
  it("brings the user's data back after a restart, and leaves the run's own state out of storage", async () => {
    const first = setup();
    const writer = startPersisting(first.store, first.persistence);
    const s = () => first.store.getState();
    const channel = { stream_id: 7, name: "News One", num: 1 };
    // The user's data: one change in each part of it.
    s().addPlaylist({ name: "Home", type: "m3u", url: "http://h/list.m3u" });
    const id = s().playlists[0].id;
    s().setActivePlaylist(id);
    s().addFavorite({ type: "channel", itemId: "7", name: "News One" });
    s().addToRecentlyWatched({ type: "movie", itemId: "9", name: "Film" });
    s().addNotification("Saved", "Your list is saved", "success");
    s().setMultiViewSlots([{ id: 1, channel, isMuted: true }]);
    s().updateSettings({ theme: "light", volumeOnStart: 35 });
    s().toggleCategoryVisibility(id, "Adult");
    s().setParentalPin("2468");
    s().toggleCategoryLock("Kids");
    s().setGuideMapping(id, "News One", "news.one");
    first.store.setState({
      hiddenCategories: ["Legacy"],
      hiddenVodCategories: ["v1"],
      hiddenSeriesCategories: ["s1"],
      hiddenChannels: ["c1"],
    });
    // The run's own state.
    s().setChannels([channel]);
    s().setMovies([{ id: 9, name: "Film", stream_id: 9 } as never]);
    s().setNativePlaying(true);
    s().setSearchOpen(true);
    s().setUpdateInfo({ available: true, latestVersion: "9.9.9", currentVersion: "1.0.0" });
    await writer.flush();
    await writer.stop();

    const stored = await storedJson();
    expect(stored.version).toBe(10);
    const restarted = setup();
    await loadPersisted(restarted.store, restarted.persistence);
    const after = restarted.store.getState();
    const before = s();
    for (const key of [
      "playlists",
      "activePlaylistId",
      "favorites",
      "recentlyWatched",
      "notifications",
      "multiViewSlots",
      "settings",
      "contentFilters",
      "hiddenCategories",
      "hiddenVodCategories",
      "hiddenSeriesCategories",
      "hiddenChannels",
      "parentalPin",
      "lockedCategories",
      "guideMappings",
    ] as const) {
      expect(after[key], key).toEqual(before[key]);
    }
    expect(after.unlockParentalControl("2468")).toBe(true);
    expect(after.settings).toMatchObject({ theme: "light", volumeOnStart: 35 });
    expect(after.favorites.map((f) => f.name)).toEqual(["News One"]);
    for (const key of ["channels", "movies", "isNativePlaying", "isSearchOpen", "updateInfo"]) {
      expect(stored.state, key).not.toHaveProperty(key);
    }
    expect(after).toMatchObject({
      channels: [],
      movies: [],
      isNativePlaying: false,
      isSearchOpen: false,
      updateInfo: null,
    });
  });

  it("migrates a version 8 state with legacy filters and writes it back", async () => {
    const log = vi.spyOn(console, "log").mockImplementation(() => {});
    const kept = { hiddenCategories: ["Own"], hiddenVodCategories: [], hiddenSeriesCategories: [], hiddenChannels: [] };
    await writeStored(
      {
        playlists: [
          { id: "a", name: "A", type: "m3u" },
          { id: "b", name: "B", type: "m3u" },
          { id: "c", name: "C", type: "m3u" },
        ],
        contentFilters: { c: kept },
        hiddenCategories: ["Adult"],
        hiddenVodCategories: ["v1"],
        hiddenSeriesCategories: ["s1", "s2"],
        hiddenChannels: ["7"],
        settings: { theme: "darker" },
      },
      8,
    );
    const { store, persistence } = setup();
    await loadPersisted(store, persistence);
    const filters = store.getState().contentFilters;
    const legacy = {
      hiddenCategories: ["Adult"],
      hiddenVodCategories: ["v1"],
      hiddenSeriesCategories: ["s1", "s2"],
      hiddenChannels: ["7"],
    };
    expect(filters).toEqual({ a: legacy, b: legacy, c: kept });
    expect(filters.a.hiddenCategories).not.toBe(filters.b.hiddenCategories);
    // A stored settings object replaces the defaults as a whole.
    expect(store.getState().settings).toEqual({ theme: "darker" });
    expect(settingOf(store.getState().settings, "userAgent")).toBe("Wink/1.31.1");
    expect(settingOf(store.getState().settings, "epgDaysToLoad")).toBe(3);
    expect(settingOf(store.getState().settings, "theme")).toBe("darker");
    expect(log).toHaveBeenCalledWith("[Migration v9] Applied legacy filters to playlist:", "B");
    expect((await storedJson()).version).toBe(10);
  });

  it("keeps guide choices per source across a restart, and an older state starts with none", async () => {
    const first = setup();
    const writer = startPersisting(first.store, first.persistence);
    const s = () => first.store.getState();
    s().setGuideMapping("a", "Sky Sports 1", "skysports1.uk");
    s().setGuideMapping("a", "Film4", "film4.uk");
    s().setGuideMapping("b", "Sky Sports 1", "other.id");
    s().removeGuideMapping("a", "Film4");
    await writer.flush();
    await writer.stop();

    const restarted = setup();
    await loadPersisted(restarted.store, restarted.persistence);
    expect(restarted.store.getState().guideMappings).toEqual({
      a: { "Sky Sports 1": "skysports1.uk" },
      b: { "Sky Sports 1": "other.id" },
    });

    vi.spyOn(console, "log").mockImplementation(() => {});
    await writeStored({ playlists: [] }, 9);
    const older = setup();
    await loadPersisted(older.store, older.persistence);
    expect(older.store.getState().guideMappings).toEqual({});
    expect((await storedJson()).state.guideMappings).toEqual({});
  });

  it("applies the older steps in order", async () => {
    const { migrateState } = await import("./migrations");
    vi.spyOn(console, "log").mockImplementation(() => {});
    const v0 = migrateState({ settings: { accentColor: "#ec4899" } }, 0);
    expect(v0.settings).toEqual({ accentColor: "#a855f7", aspectRatio: "contain", useEpgV2: true });
    expect(v0.favorites).toEqual([]);
    expect(v0.multiViewSlots).toHaveLength(4);
    expect(v0.channels).toEqual([]);
    const v4 = migrateState({ settings: { accentColor: "#ec4899", useEpgV2: false } }, 4);
    expect(v4.settings).toEqual({ accentColor: "#ec4899", useEpgV2: false });
    expect(v4.channels).toBeUndefined();
  });

  it("replaces a clear PIN and a stored password by their safe forms", async () => {
    vi.spyOn(console, "log").mockImplementation(() => {});
    await writeStored({ parentalPin: "4321", playlists: [{ id: "x", name: "X", type: "xtream", password: "pw!" }] }, 9);
    const { store, persistence, vault } = setup();
    await loadPersisted(store, persistence);
    expect(store.getState().unlockParentalControl("4321")).toBe(true);
    expect(vault.get("x")).toBe("pw!");
    expect(store.getState().playlists[0].password).toBe("pw!");
    const text = JSON.stringify(await storedJson());
    expect(text).not.toContain('"4321"');
    expect(text).not.toContain("pw!");
  });

  it("starts from the defaults when the stored text does not decipher or is damaged", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    localStorage.setItem(
      STORAGE_KEY,
      await encryptText(JSON.stringify({ state: { playlists: [] }, version: 9 }), "b".repeat(64)),
    );
    const { store, persistence } = setup();
    await loadPersisted(store, persistence);
    expect(error).toHaveBeenCalledWith("[Storage] Failed to decrypt storage for key:", STORAGE_KEY, expect.anything());
    expect(store.getState().notifications[0].id).toBe("welcome");

    await writeStored({ playlists: "not a list", settings: 5, activePlaylistId: "p" }, 9);
    const again = setup();
    await loadPersisted(again.store, persistence);
    expect(again.store.getState().playlists).toEqual([]);
    await writeStored({ playlists: [null, { name: "no id" }, { id: "ok", name: "Fine", type: "m3u" }] }, 9);
    const third = setup();
    await loadPersisted(third.store, persistence);
    expect(third.store.getState().playlists.map((p) => p.id)).toEqual(["ok"]);
    expect(again.store.getState().settings.theme).toBe("dark");
    expect(again.store.getState().activePlaylistId).toBe("p");
  });

  it("logs the quota error with the size of every entry", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    localStorage.setItem("other", "x".repeat(512));
    const storage = {
      get length() {
        return localStorage.length;
      },
      key: (i: number) => localStorage.key(i),
      getItem: (k: string) => localStorage.getItem(k),
      setItem: () => {
        throw new DOMException("full", "QuotaExceededError");
      },
    } as unknown as Storage;
    const { store, persistence } = setup();
    const writer = startPersisting(store, { ...persistence, storage });
    store.getState().setActivePlaylist("a");
    await writer.flush();
    expect(error).toHaveBeenCalledWith("[Storage] QUOTA EXCEEDED!");
    expect(error).toHaveBeenCalledWith("[Storage] other: 1.01 KB");
    expect(store.getState().activePlaylistId).toBe("a");
    await writer.stop();
  });
});
