// @vitest-environment-options { "url": "https://app.kestro.test/index.html" }
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeBridge, type FakeBridge } from "../../test/fake-bridge";
import { sqlHandlers, type SqlFiles } from "../../test/sql-bridge";
import { CHANNEL_CACHE_PASSPHRASE, CONTENT_CACHE_PASSPHRASE } from "../../config/build-settings";
import { decryptText } from "../../lib/crypto/openssl-aes";
import { cacheAvailableAt } from "./availability";
import { channelCache, CHANNEL_DB } from "./channel-cache";
import { contentCache, CONTENT_DB, resetContentCacheHandle } from "./content-cache";
import { encipherList } from "./list-codec";
import { omdbCache, resetOmdbCacheHandle } from "./omdb-cache";

let bridge: FakeBridge;
let files: SqlFiles;

beforeEach(async () => {
  files = new Map();
  bridge = installFakeBridge(await sqlHandlers(files));
  vi.spyOn(console, "log").mockImplementation(() => {});
});
afterEach(() => {
  bridge.restore();
  resetContentCacheHandle();
  resetOmdbCacheHandle();
  vi.restoreAllMocks();
});

const channels = (n: number, prefix = "ch") =>
  Array.from({ length: n }, (_, i) => ({ name: `${prefix} ${i} “ü”`, stream_id: i + 1, category_id: "General" }));

describe("channel cache", () => {
  it("saves and loads each kind per playlist, enciphered", async () => {
    await channelCache.saveChannels("p1", channels(3));
    await channelCache.saveMovies("p1", [{ id: 1, name: "Film", stream_id: 1 }]);
    await channelCache.saveSeries("p1", []);
    expect(await channelCache.loadChannels("p1")).toEqual(channels(3));
    expect(await channelCache.loadMovies("p1")).toEqual([{ id: 1, name: "Film", stream_id: 1 }]);
    expect(await channelCache.loadSeries("p1")).toEqual([]);
    expect(await channelCache.loadChannels("never")).toBeNull();
    expect(await channelCache.loadMovies("never")).toBeNull();

    const row = files.get(CHANNEL_DB)!.exec("SELECT encrypted_data, channel_count FROM channels")[0].values[0];
    expect(String(row[0])).toMatch(/^U2FsdGVkX1/);
    expect(String(row[0])).not.toContain("ch 0");
    expect(row[1]).toBe(3);
    const seriesCount = files.get(CHANNEL_DB)!.exec("SELECT series_count FROM series")[0].values[0][0];
    expect(seriesCount).toBe(0);
  });

  it("stores a list larger than one bridge request as the one row a single write gives", async () => {
    // Just over one upload piece (2 Mi characters): two pieces up, three ranges back.
    const many = channels(25_000);
    await channelCache.saveChannels("big", many);
    const [text, count] = files.get(CHANNEL_DB)!.exec("SELECT encrypted_data, channel_count FROM channels")[0]
      .values[0];
    expect(String(text).length).toBeGreaterThan(2 << 20);
    expect(count).toBe(25_000);
    const json = JSON.stringify(many);
    expect(await decryptText(String(text), CHANNEL_CACHE_PASSPHRASE)).toBe(json);
    // Compared as text: as strict, and far cheaper than a deep compare of every record.
    expect(JSON.stringify(await channelCache.loadChannels("big"))).toBe(json);
  });

  it("replaces a row on save, deletes one playlist's rows only, and clears all", async () => {
    await channelCache.saveChannels("p1", channels(2));
    await channelCache.saveChannels("p1", channels(1, "new"));
    await channelCache.saveMovies("p1", [{ id: 1, name: "M", stream_id: 1 }]);
    await channelCache.saveChannels("p2", channels(4));
    expect(await channelCache.loadChannels("p1")).toEqual(channels(1, "new"));
    await channelCache.deletePlaylist("p1");
    expect(await channelCache.loadChannels("p1")).toBeNull();
    expect(await channelCache.loadMovies("p1")).toBeNull();
    expect(await channelCache.loadChannels("p2")).toHaveLength(4);
    await channelCache.clearAll();
    expect(await channelCache.loadChannels("p2")).toBeNull();
  });

  it("treats a row that does not decipher as a miss", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    await channelCache.saveChannels("p1", channels(1));
    files.get(CHANNEL_DB)!.run("UPDATE channels SET encrypted_data = 'U2FsdGVkX19kYW1hZ2VkIQ=='");
    expect(await channelCache.loadChannels("p1")).toBeNull();
    expect(error).toHaveBeenCalledWith("[Channel SQLite] Decryption failed:", expect.anything());
  });

  it("rethrows save failures of channels only; loads answer null", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    bridge.restore();
    bridge = installFakeBridge({
      "plugin:sql|load": () => "db",
      "plugin:sql|execute": () => {
        throw new Error("disk I/O error");
      },
    });
    await expect(channelCache.saveChannels("p1", channels(1))).rejects.toThrow("disk I/O error");
    expect(error).toHaveBeenCalledWith(
      "[Channel SQLite] ❌ SAVE FAILED AT:",
      "disk I/O error",
      expect.anything(),
      expect.any(String),
    );
    await expect(channelCache.saveMovies("p1", [])).resolves.toBeUndefined();
    expect(error).toHaveBeenCalledWith("[Channel SQLite] Failed to save movies:", expect.anything());
    await expect(channelCache.loadChannels("p1")).resolves.toBeNull();
    await expect(channelCache.deletePlaylist("p1")).resolves.toBeUndefined();
  });

  it("is off on a development server: saves return, loads give null, nothing reaches SQL", async () => {
    expect(
      [
        [{ protocol: "app:", hostname: "localhost" }, true],
        [{ protocol: "https:", hostname: "localhost" }, true],
        [{ protocol: "http:", hostname: "tauri.localhost" }, true],
        [{ protocol: "http:", hostname: "localhost" }, false],
        [{ protocol: "http:", hostname: "127.0.0.1" }, false],
      ].map(([loc]) => cacheAvailableAt(loc as Location, true)),
    ).toEqual([true, true, true, false, false]);
    expect(cacheAvailableAt({ protocol: "app:", hostname: "localhost" }, false)).toBe(false);

    bridge.restore(); // no shell at all
    await expect(channelCache.saveChannels("p1", channels(1))).resolves.toBeUndefined();
    await expect(channelCache.loadChannels("p1")).resolves.toBeNull();
    expect(console.log).toHaveBeenCalledWith(
      "[Channel SQLite] SQLite disabled in dev mode - use production build for persistent cache",
    );
  });
});

describe("legacy content cache", () => {
  async function legacyRow(playlistId: string, type: string, list: unknown[]) {
    await contentCache.loadContent("warm-up", "channels"); // opens the file and its table
    files
      .get(CONTENT_DB)!
      .run("INSERT INTO content_cache VALUES (?, ?, ?, ?, ?, ?)", [
        `${playlistId}_${type}`,
        playlistId,
        type,
        await encipherList(list, CONTENT_CACHE_PASSPHRASE),
        list.length,
        0,
      ]);
  }

  it("reads rows by playlist and type and clears them", async () => {
    await legacyRow("p1", "movies", [{ id: 1 }]);
    await legacyRow("p2", "channels", [{ id: 2 }]);
    expect(await contentCache.loadContent("p1", "movies")).toEqual([{ id: 1 }]);
    expect(await contentCache.loadContent("p1", "channels")).toBeNull();
    await contentCache.clearContent("p1");
    expect(await contentCache.loadContent("p1", "movies")).toBeNull();
    expect(await contentCache.loadContent("p2", "channels")).toEqual([{ id: 2 }]);
    await contentCache.clearAllContent();
    expect(await contentCache.loadContent("p2", "channels")).toBeNull();
  });

  it("gives up opening after 5 seconds; clearing then fails towards the caller", async () => {
    vi.useFakeTimers();
    vi.spyOn(console, "error").mockImplementation(() => {});
    bridge.restore();
    bridge = installFakeBridge({ "plugin:sql|load": () => new Promise(() => {}) });
    const clearing = contentCache.clearContent("p1");
    const outcome = expect(clearing).rejects.toThrow("Database.load() timed out after 5 seconds");
    await vi.advanceTimersByTimeAsync(5_000);
    await outcome;
    vi.useRealTimers();
  });
});

describe("OMDb cache", () => {
  const answer = { imdbID: "tt1", Title: "Film", Year: "1999", Type: "movie", imdbRating: "7.5", Extra: [1] };

  it("keeps answers for 30 days and refreshes them on a new save", async () => {
    const day = 24 * 60 * 60 * 1000;
    const now = Date.UTC(2026, 0, 31);
    await omdbCache.save(answer, now - 31 * day);
    expect(await omdbCache.get("tt1", now)).toBeNull();
    await omdbCache.save(answer, now - day);
    expect(await omdbCache.get("tt1", now)).toEqual(answer);
    await omdbCache.save({ Title: "no id" }, now);
    const db = [...files.values()][0];
    expect(db.exec("SELECT imdb_id, title, rating, plot FROM omdb_cache")[0].values).toEqual([
      ["tt1", "Film", "7.5", ""],
    ]);
  });
});
