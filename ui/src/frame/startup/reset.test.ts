// @vitest-environment-options { "url": "https://app.kestro.test/index.html" }
import { afterEach, describe, expect, it, vi } from "vitest";
import { CHANNEL_DB, channelCache } from "../../data/cache/channel-cache";
import { OMDB_DB, omdbCache } from "../../data/cache/omdb-cache";
import { appStore, hydrateAppStore } from "../../state/app-store";
import { installFakeBridge } from "../../test/fake-bridge";
import { sqlHandlers, type SqlFiles } from "../../test/sql-bridge";
import { registerResetStep, resetAppStorage } from "./reset";

afterEach(() => vi.restoreAllMocks());

describe("resetAppStorage", () => {
  it("clears every cache, password, copy and database, empties local storage, names what failed and writes no more", async () => {
    for (const level of ["log", "error"] as const) vi.spyOn(console, level).mockImplementation(() => {});
    const files: SqlFiles = new Map();
    const removed: string[] = [];
    const bridge = installFakeBridge({
      ...(await sqlHandlers(files)),
      credential_delete: ({ playlistId }) => void removed.push(`password ${String(playlistId)}`),
      path_exists: ({ path }) => path === "playlists",
      remove_path: ({ path }) => void removed.push(`path ${String(path)}`),
    });
    const deleted: string[] = [];
    const factory = globalThis.indexedDB as IDBFactory | undefined;
    vi.stubGlobal("indexedDB", {
      databases: async () => [{ name: "ZozediVURE_Cache" }, { name: "epg_programs" }],
      deleteDatabase: (name: string) => void deleted.push(name),
    });
    await hydrateAppStore();
    appStore.setState({
      playlists: [
        { id: "x", name: "Panel", type: "xtream" },
        { id: "m", name: "List", type: "m3u" },
      ],
    });
    await channelCache.saveChannels("x", [{ name: "BBC One", stream_id: 1 }]);
    await omdbCache.save({ imdbID: "tt1", Title: "Film" });
    localStorage.setItem("settings_tab", "epg");
    const order: string[] = [];
    registerResetStep("guide store", () => {
      order.push("guide");
      throw new Error("locked");
    });
    registerResetStep("EPG memory store", () => void order.push("memory"));
    expect(await resetAppStorage()).toEqual(["guide store"]);

    expect(order).toEqual(["guide", "memory"]);
    expect(removed.sort()).toEqual(["password m", "password x", "path playlists"]);
    expect(deleted).toEqual(["ZozediVURE_Cache", "epg_programs"]);
    expect(files.get(CHANNEL_DB)!.exec("SELECT * FROM channels")).toEqual([]);
    expect(files.get(OMDB_DB)!.exec("SELECT * FROM omdb_cache")).toEqual([]);
    expect(localStorage.length).toBe(0);
    appStore.getState().setSearchOpen(true);
    await new Promise((r) => setTimeout(r, 20));
    expect(localStorage.length).toBe(0);
    vi.stubGlobal("indexedDB", factory);
    bridge.restore();
  });
});
