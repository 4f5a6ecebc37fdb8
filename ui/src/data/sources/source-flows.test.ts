// @vitest-environment-options { "url": "https://app.kestro.test/index.html" }
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { credentials } from "../../shell";
import { createAppStore } from "../../state/app-store";
import { loadPersisted, startPersisting, type PersistenceDeps } from "../../state/persistence";
import { coreM3UAnswer, type CoreM3UEntry } from "../../test/core-m3u-sources";
import { CommandFailure, installFakeBridge, type CommandHandler, type FakeBridge } from "../../test/fake-bridge";
import { fakeShellState, shellHandlers, type FakeShellState } from "../../test/fake-shell";
import { sqlHandlers, type SqlFiles } from "../../test/sql-bridge";
import { channelCache } from "../cache/channel-cache";
import { addSource } from "./add-source";
import { editSource } from "./edit-source";
import type { FlowStep } from "./flow-steps";
import { refreshSource } from "./refresh-source";
import { removeSource } from "./remove-source";
import { formFor, type SourceForm } from "./source-form";

const NOW = new Date("2026-02-01T10:00:00Z");
const ACCOUNT = {
  user_info: { auth: 1, max_connections: "3", active_cons: "1", exp_date: "1798761600" },
  server_info: { timezone: "Europe/Berlin" },
};
const CATEGORIES = [
  { category_id: "2", category_name: "Sports" },
  { category_id: "1", category_name: "News" },
];
const STREAMS = [
  { stream_id: 10, name: "Orphan", category_id: "99" },
  { stream_id: 11, name: "News A", category_id: "1" },
  { stream_id: 12, name: "Sport A", category_id: "2" },
  { stream_id: 13, name: "News B", category_id: "1" },
];
const VOD = [
  {
    stream_id: 5,
    name: "Film",
    stream_icon: "http://i/f.jpg",
    rating_5based: 4,
    category_id: "7",
    container_extension: "mkv",
    added: "1",
  },
];
const SERIES = [{ series_id: 8, name: "Show", cover: "http://i/s.jpg", rating_5based: 3, category_id: "9" }];
const M3U_TEXT =
  '#EXTM3U\n#EXTINF:-1 tvg-id="a.1" group-title="News",Alpha\nhttp://s/a.ts\n#EXTINF:-1 tvg-id="dummy-x",Beta\nhttp://s/b.ts\n';

/** The core's reading of M3U_TEXT (load_m3u_source answers entries with nulls for what is absent). */
const M3U_ENTRIES: CoreM3UEntry[] = [
  {
    id: "1",
    name: "Alpha",
    logo: null,
    group: "News",
    url: "http://s/a.ts",
    tvgId: "a.1",
    tvgName: null,
    tvgLogo: null,
  },
  {
    id: "2",
    name: "Beta",
    logo: null,
    group: null,
    url: "http://s/b.ts",
    tvgId: "dummy-x",
    tvgName: null,
    tvgLogo: null,
  },
];

/**
 * load_m3u_source as the core answers it: the entries and groups, and (for
 * an address, when there are channels) the downloaded text kept as the copy.
 * Its channel cache row is the core's own work, tested there.
 */
function coreM3u(entries: CoreM3UEntry[] = M3U_ENTRIES, text = M3U_TEXT): CommandHandler {
  return ({ playlistId, url }) => {
    if (url && entries.length > 0) shell.files.set(`playlists/playlist_${String(playlistId)}.m3u`, text);
    return coreM3UAnswer(entries);
  };
}

let bridge: FakeBridge;
let sql: SqlFiles;
let shell: FakeShellState;
let panel: Record<string, CommandHandler>;

async function install() {
  bridge?.restore();
  bridge = installFakeBridge({ ...(await sqlHandlers(sql)), ...shellHandlers(shell), ...panel });
}

function newStore() {
  let n = 0;
  return createAppStore({ secrets: credentials, now: () => NOW, newId: () => `gen-${++n}` });
}

let ids = 0;
const context = (store: ReturnType<typeof newStore>) => ({ store, now: () => NOW, makeId: () => `src-${++ids}` });

function form(changes: Partial<SourceForm>): SourceForm {
  return { ...formFor(), ...changes };
}

function recorder() {
  const steps: FlowStep[][] = [];
  const progress: string[] = [];
  return {
    report: { onSteps: (s: FlowStep[]) => steps.push(s), onProgress: (t: string) => progress.push(t) },
    steps,
    progress,
    last: () => steps.at(-1)!,
  };
}

/** The step shown in error at the end, or "none" when the flow stopped before showing steps. */
const failedStepOf = (r: ReturnType<typeof recorder>) =>
  r.steps.length === 0
    ? "none"
    : r
        .last()
        .filter((s) => s.state === "error")
        .map((s) => s.id)
        .join(",") || "no error shown";

beforeEach(async () => {
  sql = new Map();
  shell = fakeShellState();
  panel = {
    authenticate_xtream: () => ACCOUNT,
    get_live_categories: () => CATEGORIES,
    get_live_streams: () => STREAMS,
    get_vod_streams: () => VOD,
    get_series: () => SERIES,
    fetch_playlist: () => M3U_TEXT,
    load_m3u_source: coreM3u(),
  };
  await install();
  for (const level of ["log", "warn", "error"] as const) vi.spyOn(console, level).mockImplementation(() => {});
});
afterEach(() => {
  bridge.restore();
  vi.restoreAllMocks();
});

describe("adding an Xtream account", () => {
  it("loads, orders and caches content, stores the record and empties the history", async () => {
    const store = newStore();
    store.getState().addToRecentlyWatched({ type: "movie", itemId: 1, name: "Old" });
    const r = recorder();
    const result = await addSource(
      form({
        name: "  ",
        server: "panel.test:8080/",
        username: "u",
        password: "pw",
        includeVOD: true,
        includeSeries: true,
      }),
      r.report,
      context(store),
    );
    expect(result.ok).toBe(true);
    const playlist = store.getState().playlists[0];
    expect(playlist).toMatchObject({
      name: "panel.test",
      type: "xtream",
      server: "http://panel.test:8080",
      username: "u",
      password: "pw",
      active: true,
      expiry: "2027-01-01",
      channelCount: 4,
      movieCount: 1,
      seriesCount: 1,
      maxConnections: "3",
      activeConnections: "1",
      serverTimezone: "Europe/Berlin",
      includeLive: true,
      streamFormat: "ts",
      lastUpdated: NOW.toISOString(),
    });
    expect(store.getState().activePlaylistId).toBe(playlist.id);
    expect(store.getState().recentlyWatched).toEqual([]);
    expect(shell.secrets.get(playlist.id)).toBe("pw");
    expect(r.last().map((s) => [s.id, s.label, s.state, s.count])).toEqual([
      ["auth", "Checking server status", "complete", undefined],
      ["account", "Fetching account details", "complete", undefined],
      ["channels", "Fetching live stream channels", "complete", 4],
      ["movies", "Fetching movies", "complete", 1],
      ["series", "Fetching series", "complete", 1],
      ["saving", "Saving information", "complete", undefined],
    ]);

    const names = store.getState().channels.map((c) => [c.name, c.group]);
    expect(names).toEqual([
      ["Sport A", "Sports"],
      ["News A", "News"],
      ["News B", "News"],
      ["Orphan", "Uncategorized"],
    ]);
    expect(await channelCache.loadChannels(playlist.id)).toEqual(store.getState().channels);
    expect(await channelCache.loadMovies(playlist.id)).toEqual([
      {
        id: 5,
        name: "Film",
        stream_id: 5,
        stream_icon: "http://i/f.jpg",
        poster: "http://i/f.jpg",
        category_id: "7",
        container_extension: "mkv",
        rating: 4,
        rating_5based: 4,
        added: "1",
      },
    ]);
    expect((await channelCache.loadSeries(playlist.id))![0]).toMatchObject({
      id: 8,
      series_id: 8,
      poster: "http://i/s.jpg",
      rating: 3,
    });
  });

  it.each([
    ["blank fields", { server: " ", username: "u", password: "p" }, {}, "Please fill in all XtremeCode fields", "none"],
    [
      "a refused login",
      { server: "http://h", username: "u", password: "p" },
      { authenticate_xtream: () => ({ user_info: { auth: 0 } }) },
      "Authentication failed. Please check your credentials.",
      "auth",
    ],
    [
      "an unreachable server",
      { server: "http://h", username: "u", password: "p" },
      {
        authenticate_xtream: () => new CommandFailure("Authentication failed: refused"),
        fetch_playlist: () => new CommandFailure("refused"),
      },
      "Failed to connect. Please check your server URL and credentials.",
      "auth",
    ],
  ])("stops on %s", async (_label, fields, handlers, message, failedStep) => {
    Object.assign(panel, handlers);
    await install();
    const store = newStore();
    const r = recorder();
    const result = await addSource(form(fields), r.report, context(store));
    expect(result).toEqual({ ok: false, error: message });
    expect(store.getState().playlists).toEqual([]);
    expect(failedStepOf(r)).toBe(failedStep);
  });

  it("goes on with a warning when a content list fails", async () => {
    panel.get_live_streams = () => new CommandFailure("Failed to fetch streams: reset");
    panel.fetch_playlist = () => new CommandFailure("reset");
    await install();
    const store = newStore();
    const r = recorder();
    const result = await addSource(
      form({ server: "http://h", username: "u", password: "p" }),
      r.report,
      context(store),
    );
    expect(result.ok).toBe(true);
    expect(r.progress).toContain("Warning: Some content failed to load");
    expect(r.last().find((s) => s.id === "channels")!.state).toBe("error");
    expect(store.getState().playlists[0].channelCount).toBe(0);
  });
});

describe("adding an M3U playlist", () => {
  it("from an address: parses, writes the local copy, caches channel records", async () => {
    const store = newStore();
    const r = recorder();
    const result = await addSource(
      form({ type: "m3u", url: "https://lists.test/path/my%20list.m3u" }),
      r.report,
      context(store),
    );
    expect(result.ok).toBe(true);
    const playlist = store.getState().playlists[0];
    expect(playlist).toMatchObject({
      name: "my list.m3u",
      type: "m3u",
      url: "https://lists.test/path/my%20list.m3u",
      channelCount: 2,
      streamFormat: "ts",
    });
    expect(shell.files.get(`playlists/playlist_${playlist.id}.m3u`)).toBe(
      '#EXTM3U\n#EXTINF:-1 tvg-id="a.1" group-title="News",Alpha\nhttp://s/a.ts\n#EXTINF:-1 tvg-id="dummy-x",Beta\nhttp://s/b.ts\n',
    );
    expect(bridge.calls.find((c) => c.name === "load_m3u_source")?.args).toMatchObject({
      playlistId: playlist.id,
      url: "https://lists.test/path/my%20list.m3u",
      database: "sqlite:zozedivure_epg.db",
      loadedAt: NOW.toISOString(),
    });
    // The core wrote the row; the page only keeps the records in the store.
    expect(await channelCache.loadChannels(playlist.id)).toBeNull();
    expect(store.getState().channels).toEqual([
      {
        num: 1,
        name: "Alpha",
        stream_type: "live",
        stream_id: 1,
        stream_icon: "",
        epg_channel_id: "a.1",
        added: NOW.toISOString(),
        category_id: "News",
        category_name: "News",
        direct_source: "http://s/a.ts",
      },
      {
        num: 2,
        name: "Beta",
        stream_type: "live",
        stream_id: 2,
        stream_icon: "",
        epg_channel_id: "Beta",
        added: NOW.toISOString(),
        category_id: "General",
        category_name: "General",
        direct_source: "http://s/b.ts",
      },
    ]);
    expect(r.last().map((s) => [s.id, s.state, s.count])).toEqual([
      ["fetch", "complete", undefined],
      ["parse", "complete", 2],
      ["save", "complete", undefined],
    ]);
    expect(r.progress).toEqual(
      expect.arrayContaining([
        "Downloading via backend...",
        "Saving local copy...",
        "Saving 2 channels...",
        "Complete!",
      ]),
    );
  });

  it.each([
    ["get.php", "http://panel.test:8080/get.php?username=u&password=p%26w&type=m3u_plus"],
    ["only type=m3u_plus", "http://panel.test:8080/playlist?username=u&password=p%26w&type=m3u_plus"],
  ])("from an Xtream address (%s): becomes an Xtream source when the account answers", async (_label, url) => {
    const store = newStore();
    const r = recorder();
    const result = await addSource(form({ type: "m3u", url, includeVOD: true }), r.report, context(store));
    expect(result.ok).toBe(true);
    const playlist = store.getState().playlists[0];
    expect(playlist).toMatchObject({
      type: "xtream",
      server: "http://panel.test:8080",
      username: "u",
      password: "p&w",
      channelCount: 4,
      movieCount: 1,
      maxConnections: "3",
    });
    expect(playlist.streamFormat).toBeUndefined();
    expect(store.getState().channels.map((c) => c.stream_id)).toEqual([10, 11, 12, 13]);
    expect(r.progress).toEqual(
      expect.arrayContaining([
        "Detected Xtream API credentials...",
        "Found VODs! Enabling Movies & Series...",
        "Fetching VOD Movies...",
      ]),
    );
    expect(bridge.calls.some((c) => c.name === "load_m3u_source")).toBe(false);
  });

  it("from an Xtream get.php address whose login fails: read as a plain playlist", async () => {
    panel.authenticate_xtream = () => ({ user_info: { auth: 0 } });
    await install();
    const store = newStore();
    const r = recorder();
    const result = await addSource(
      form({ type: "m3u", url: "http://h/get.php?username=u&password=p&type=m3u_plus" }),
      r.report,
      context(store),
    );
    expect(result.ok).toBe(true);
    expect(store.getState().playlists[0]).toMatchObject({ type: "m3u", name: "get.php", channelCount: 2 });
    expect(r.progress).toContain("Smart optimization failed. Reverting to standard download...");
  });

  it.each([
    ["a blank address", { url: " " }, coreM3u(), "Please enter an M3U URL", "none"],
    [
      "an empty playlist",
      { url: "http://h/empty.m3u" },
      coreM3u([]),
      "No channels found in M3U playlist. Please check the URL.",
      "parse",
    ],
    [
      "a failed download",
      { url: "http://h/x.m3u" },
      () => new CommandFailure("Download failed: HTTP 404 Not Found"),
      "Failed to load M3U playlist: Download failed: HTTP 404 Not Found",
      "fetch",
    ],
    [
      "a picked file that is no playlist",
      { m3uSource: "file" as const, fileName: "x.m3u", fileText: "<html>" },
      coreM3u(),
      "Failed to load M3U playlist: Invalid M3U file format - missing #EXTM3U header",
      "parse",
    ],
  ])("stops on %s", async (_label, fields, core, message, failedStep) => {
    panel.load_m3u_source = core;
    await install();
    const store = newStore();
    const r = recorder();
    expect(await addSource(form({ type: "m3u", ...fields }), r.report, context(store))).toEqual({
      ok: false,
      error: message,
    });
    expect(store.getState().playlists).toEqual([]);
    expect(failedStepOf(r)).toBe(failedStep);
    // No copy is left under an id that never became a source.
    expect([...shell.files.keys()].filter((path) => path.startsWith("playlists/"))).toEqual([]);
  });

  it("leaves no copy behind when a picked file holds no channels", async () => {
    panel.load_m3u_source = coreM3u([], "#EXTM3U\n");
    await install();
    const store = newStore();
    const picked = form({ type: "m3u", m3uSource: "file", fileName: "Empty.m3u", fileText: "#EXTM3U\n" });
    expect(await addSource(picked, {}, context(store))).toEqual({
      ok: false,
      error: "No channels found in M3U playlist. Please check the URL.",
    });
    expect([...shell.files.keys()].filter((path) => path.startsWith("playlists/"))).toEqual([]);
  });

  it("from a file: named after the file, copied as picked, with no address", async () => {
    const store = newStore();
    expect(await addSource(form({ type: "m3u", m3uSource: "file" }), {}, context(store))).toEqual({
      ok: false,
      error: "Please select an M3U file",
    });
    const result = await addSource(
      form({ type: "m3u", m3uSource: "file", fileName: "Family.m3u", fileText: M3U_TEXT }),
      {},
      context(store),
    );
    expect(result.ok).toBe(true);
    const playlist = store.getState().playlists[0];
    expect(playlist).toMatchObject({ name: "Family", type: "m3u", url: "", channelCount: 2 });
    expect(shell.files.get(`playlists/playlist_${playlist.id}.m3u`)).toBe(M3U_TEXT);
    // The core reads the copy the page wrote: no address given.
    expect(bridge.calls.filter((c) => c.name === "load_m3u_source").at(-1)?.args).not.toHaveProperty("url");
  });
});

describe("editing, refreshing and removing a source", () => {
  async function xtreamSource(store: ReturnType<typeof newStore>) {
    const result = await addSource(
      form({ name: "Mine", server: "http://h", username: "u", password: "p", includeVOD: true }),
      {},
      context(store),
    );
    if (!result.ok) throw new Error(result.error);
    return result.value;
  }

  it("edits metadata only", async () => {
    const store = newStore();
    const playlist = await xtreamSource(store);
    const calls = bridge.calls.length;
    const edited = editSource(
      playlist,
      {
        ...formFor(playlist),
        name: "Renamed",
        password: "new",
        epgUrl: " ",
        additionalEpgUrls: ["", " http://g "],
        guideTimeShift: -5,
      },
      { store, now: () => NOW },
    );
    expect(edited.ok && edited.value).toMatchObject({
      name: "Renamed",
      password: "new",
      additionalEpgUrls: ["http://g"],
      guideTimeShift: -5,
      channelCount: 4,
    });
    expect(edited.ok && edited.value.epgUrl).toBeUndefined();
    await vi.waitFor(() => expect(shell.secrets.get(playlist.id)).toBe("new"));
    expect(bridge.calls.slice(calls).map((c) => c.name)).toEqual(["credential_set"]);
    // Out of range or not whole hours: no shift.
    for (const guideTimeShift of [15, 1.5, -13]) {
      const again = editSource(
        playlist,
        { ...formFor(edited.ok ? edited.value : playlist), guideTimeShift },
        { store, now: () => NOW },
      );
      expect(again.ok && again.value.guideTimeShift).toBeUndefined();
    }
  });

  it("refreshes Xtream counts and keeps a count whose list fails", async () => {
    const store = newStore();
    const playlist = await xtreamSource(store);
    panel.get_live_streams = () => STREAMS.slice(0, 2);
    panel.get_vod_streams = () => new CommandFailure("Failed to fetch VOD streams: reset");
    panel.fetch_playlist = () => new CommandFailure("reset");
    await install();
    const r = recorder();
    const later = new Date("2026-02-02T00:00:00Z");
    const result = await refreshSource(playlist, r.report, { store, now: () => later });
    expect(result.ok).toBe(true);
    expect(store.getState().playlists[0]).toMatchObject({
      channelCount: 2,
      movieCount: 1,
      lastRefreshed: later.toISOString(),
    });
    expect(r.last().at(-1)).toMatchObject({ id: "saving", label: "Updating information", state: "complete" });

    panel.authenticate_xtream = () => ({ user_info: { auth: 0 } });
    await install();
    expect(await refreshSource(playlist, {}, { store })).toEqual({
      ok: false,
      error: "Authentication failed during update.",
    });
  });

  it("refreshes an M3U playlist's copy and count", async () => {
    const store = newStore();
    const added = await addSource(form({ type: "m3u", url: "http://h/list.m3u" }), {}, context(store));
    const playlist = added.ok ? added.value : null!;
    const gamma = { ...M3U_ENTRIES[1], id: "3", name: "Gamma", url: "http://s/c.ts" };
    panel.load_m3u_source = coreM3u([...M3U_ENTRIES, gamma], M3U_TEXT + "#EXTINF:-1,Gamma\nhttp://s/c.ts\n");
    await install();
    expect((await refreshSource(playlist, {}, { store })).ok).toBe(true);
    expect(store.getState().playlists[0].channelCount).toBe(3);
    expect(shell.files.get(`playlists/playlist_${playlist.id}.m3u`)).toContain("Gamma");
    expect(await refreshSource({ ...playlist, url: "" }, {}, { store })).toEqual({
      ok: false,
      error: "No URL found for M3U playlist.",
    });
    panel.load_m3u_source = () => new CommandFailure("Request failed: refused");
    await install();
    expect(await refreshSource(playlist, {}, { store })).toEqual({
      ok: false,
      error: "Failed to update playlist. Check your connection.",
    });
  });

  it("removes a source with its caches, copy and password even when a cleanup fails", async () => {
    const store = newStore();
    const keep = await xtreamSource(store);
    const added = await addSource(form({ type: "m3u", url: "http://h/list.m3u" }), {}, context(store));
    const gone = added.ok ? added.value : null!;
    await removeSource(gone.id, {
      store,
      before: [{ name: "guide store", run: () => Promise.reject(new Error("locked")) }],
    });
    expect(store.getState().playlists.map((p) => p.id)).toEqual([keep.id]);
    expect(store.getState().activePlaylistId).toBe(keep.id);
    expect(await channelCache.loadChannels(gone.id)).toBeNull();
    expect(await channelCache.loadChannels(keep.id)).toHaveLength(4);
    expect(shell.files.has(`playlists/playlist_${gone.id}.m3u`)).toBe(false);
    await removeSource(keep.id, { store });
    await vi.waitFor(() => expect(shell.secrets.has(keep.id)).toBe(false));
  });
});

describe("a restart", () => {
  it("finds the sources, their passwords and their cached content again", async () => {
    const persistence: PersistenceDeps = { storage: localStorage, passphrase: "f".repeat(64), secrets: credentials };
    localStorage.clear();
    const first = newStore();
    const writer = startPersisting(first, persistence);
    const result = await addSource(form({ server: "http://h", username: "u", password: "secret" }), {}, context(first));
    await writer.flush();
    await writer.stop();
    const id = result.ok ? result.value.id : "";

    await install(); // same files, same databases, a new page
    const second = newStore();
    await loadPersisted(second, persistence);
    expect(second.getState().playlists).toEqual([expect.objectContaining({ id, password: "secret", active: true })]);
    expect(second.getState().activePlaylistId).toBe(id);
    expect(await channelCache.loadChannels(id)).toHaveLength(4);
    expect(localStorage.getItem("zozedivure-storage-v2")).not.toContain("secret");
  });
});
