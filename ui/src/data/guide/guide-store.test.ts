// @vitest-environment-options { "url": "https://app.kestro.test/index.html" }
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { GUIDE_CACHE_PASSPHRASE } from "../../config/build-settings";
import { encryptText } from "../../lib/crypto/openssl-aes";
import { installFakeBridge, type FakeBridge } from "../../test/fake-bridge";
import { sqlHandlers, type SqlFiles } from "../../test/sql-bridge";
import { GUIDE_DB, guideStore, keysLookAlike, loadEpgForChannels } from "./guide-store";
import { normalizeChannelId, type ProgrammeRecord } from "./programmes";

let bridge: FakeBridge;
let files: SqlFiles;

beforeEach(async () => {
  files = new Map();
  bridge = installFakeBridge(await sqlHandlers(files));
  vi.spyOn(console, "log").mockImplementation(() => {});
  await guideStore.loadChannelsEpg("prime", ["schema"]); // creates the tables
});
afterEach(() => {
  bridge.restore();
  vi.restoreAllMocks();
});

const programme = (key: string, start: string): ProgrammeRecord => ({
  id: `${key}-${Date.parse(start)}`,
  channelId: key,
  title: `On ${key}`,
  description: "",
  start,
  end: new Date(Date.parse(start) + 3_600_000).toISOString(),
  timestamp: 1,
});

function putEncrypted(playlistId: string, key: string, encrypted: string, count = 1) {
  files
    .get(GUIDE_DB)!
    .run(
      "INSERT OR REPLACE INTO epg_channels (id, playlist_id, channel_id, channel_name, categories, encrypted_data, program_count, cached_at) VALUES (?, ?, ?, ?, '', ?, ?, 1)",
      [`${playlistId}_${key}`, playlistId, key, key, encrypted, count],
    );
}

async function put(playlistId: string, key: string) {
  putEncrypted(
    playlistId,
    key,
    await encryptText(JSON.stringify([programme(key, "2024-03-01T19:00:00.000Z")]), GUIDE_CACHE_PASSPHRASE),
  );
}

const fallbackSelects = () =>
  bridge.calls.filter((c) => String(c.args.query).startsWith("SELECT channel_id FROM")).length;

// Made by the same kind of tool the core follows (openssl enc -aes-256-cbc -md md5 -salt -base64 -A)
// under the guide passphrase: the rows the core writes read back here.
const OPENSSL_ROW =
  "U2FsdGVkX1/kruApG3+wnPTDsqK3q3TTqyNp8+/NsRJQQu1gF0AM8hYz3HZn4auonnYjzKqF9bM9SNWc4OLP4RCJA/w7r/VYXcJ6uqtt8uqBa2iUfsU/Y1b/gxN5xkfkrMk/KlJHDbmYqT92xjhcIFkkm2RZYA02cIvqKcHDEmMsvKg4+URB2IU8xKdFeZRvMRNm8ngK1UHVtYwApHK475L36igsyNwiKcscumqZofpRI56+/EaoXCa52XwK5mDu9AFwooxIGzmEdbh+VjjovKX2e5YHe6991xjTIhBu+GQ=";

describe("guide store", () => {
  it("reads a row enciphered in the OpenSSL passphrase format, and shifts its times by the source's hours", async () => {
    putEncrypted("p1", "bbc1.uk", OPENSSL_ROW);
    const [record] = (await guideStore.loadChannelEpg("p1", "bbc1.uk"))!;
    expect(record).toEqual({
      id: "bbc1.uk-1709319600000",
      channelId: "bbc1.uk",
      title: "News &amp; Weather",
      description: "Ünïcode",
      start: "2024-03-01T19:00:00.000Z",
      end: "2024-03-01T20:00:00.000Z",
      timestamp: 1709300000000,
    });
    const [shifted] = (await guideStore.loadChannelEpg("p1", "bbc1.uk", -2))!;
    expect([shifted.start, shifted.end]).toEqual(["2024-03-01T17:00:00.000Z", "2024-03-01T18:00:00.000Z"]);
    expect((await guideStore.loadChannelsEpg("p1", ["bbc1.uk"], 1))["bbc1.uk"][0].start).toBe(
      "2024-03-01T20:00:00.000Z",
    );
    expect(await guideStore.loadChannelEpg("p1", "absent")).toBeNull();
  });

  it("answers exactly the stored keys without the name fallback", async () => {
    await put("p1", "a.uk");
    await put("p1", "b.uk");
    await put("p2", "c.uk");
    bridge.calls.length = 0;
    const found = await guideStore.loadChannelsEpg("p1", ["a.uk", "b.uk"]);
    expect(Object.keys(found).sort()).toEqual(["a.uk", "b.uk"]);
    expect(fallbackSelects()).toBe(0);
  });

  it.each([
    [49, true],
    [50, false],
  ])("with %i keys missing, a key differing only in case and punctuation is found: %s", async (missing, found) => {
    await put("p1", "bbc.one");
    const keys = ["BBC-One", ...Array.from({ length: missing - 1 }, (_, i) => `absent${i}`)];
    const result = await guideStore.loadChannelsEpg("p1", keys);
    expect("BBC-One" in result).toBe(found);
    if (found) expect(result["BBC-One"][0].channelId).toBe("bbc.one");
  });

  it("never hands a row found by its own key to another asked key", async () => {
    await put("p1", "Fox News");
    await put("p1", "Sky Sports");
    const result = await guideStore.loadChannelsEpg("p1", ["Fox News", "Fox", "Sky Sports HD", "Sky Sports 2"]);
    expect(Object.keys(result).sort()).toEqual(["Fox News", "Sky Sports HD"]);
  });

  it("treats a row that does not decipher as missing", async () => {
    putEncrypted("p1", "bad", "U2FsdGVkX19kYW1hZ2VkIQ==");
    await put("p1", "good");
    expect(await guideStore.loadChannelEpg("p1", "bad")).toBeNull();
    expect(Object.keys(await guideStore.loadAllPlaylistEpg("p1"))).toEqual(["good"]);
  });

  it("deletes one playlist's rows, then every row", async () => {
    await put("p1", "a");
    await put("p2", "b");
    await guideStore.deletePlaylist("p1");
    expect(await guideStore.loadAllPlaylistEpg("p1")).toEqual({});
    expect(Object.keys(await guideStore.loadAllPlaylistEpg("p2"))).toEqual(["b"]);
    await guideStore.clearAll();
    expect(await guideStore.loadAllPlaylistEpg("p2")).toEqual({});
  });

  it("loads fail quietly and deletes fail towards the caller when the database fails", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    bridge.restore();
    bridge = installFakeBridge({
      "plugin:sql|load": () => "db",
      "plugin:sql|execute": () => {
        throw new Error("disk I/O error");
      },
    });
    expect(await guideStore.loadChannelsEpg("p1", ["a"])).toEqual({});
    expect(await guideStore.loadChannelEpg("p1", "a")).toBeNull();
    await expect(guideStore.deletePlaylist("p1")).rejects.toThrow("disk I/O error");
    await expect(guideStore.clearAll()).rejects.toThrow("disk I/O error");
  });

  it("is available inside the shell only", async () => {
    expect(await guideStore.isSqliteAvailable()).toBe(true);
    bridge.restore();
    expect(await guideStore.isSqliteAvailable()).toBe(false);
  });

  it("loads a category's channels by their channel keys", async () => {
    await put("p1", "espn.us");
    const found = await loadEpgForChannels("p1", [{ epg_channel_id: "espn.us", name: "ESPN" }, { name: "Other" }]);
    expect(Object.keys(found)).toEqual(["espn.us"]);
    expect(await loadEpgForChannels(null, [{ name: "x" }])).toEqual({});
  });
});

describe("name fallback of the lookups", () => {
  it.each([
    ["BBC-One", "bbc.one", true],
    ["bbc one hd", "bbc1.uk", false],
    ["sky sports main event", "skysports.main.uk", true],
    ["ESPN 2", "espn", false], // another channel of the network
    ["Network Three", "Network One", false],
    ["ESPN 2 HD", "espn2", true],
    ["Das Erste", "zdf.de", false],
    ["中文台", "cctv1", false], // no letters or digits: nothing to compare
  ])("%j stands for %j: %s", (wanted, stored, alike) => expect(keysLookAlike(wanted, stored)).toBe(alike));
});

describe("channel key", () => {
  it.each([
    [{ epg_channel_id: "bbc1.uk", name: "BBC One", stream_id: 1 }, "bbc1.uk"],
    [{ epg_channel_id: "", epgId: "e1", name: "BBC One" }, "e1"],
    [{ epg_channel_id: null, name: "", streamId: 0, stream_id: 9 }, "0"],
    [{ id: 7 }, "7"],
    [{}, ""],
  ])("of %j is %j", (channel, key) => expect(normalizeChannelId(channel)).toBe(key));
});
