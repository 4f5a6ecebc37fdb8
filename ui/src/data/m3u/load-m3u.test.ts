import { afterEach, describe, expect, it } from "vitest";
import { CHANNEL_CACHE_PASSPHRASE } from "../../config/build-settings";
import { installFakeBridge, type FakeBridge } from "../../test/fake-bridge";
import { CHANNEL_DB } from "../cache/channel-cache";
import { readM3USource } from "./core-m3u";
import { loadM3UPlaylist } from "./load-m3u";

let bridge: FakeBridge | undefined;
afterEach(() => bridge?.restore());

const coreEntry = {
  id: "1",
  name: "A",
  logo: "http://l/a.png",
  group: null,
  url: "http://s/a.ts",
  tvgId: null,
  tvgName: null,
  tvgLogo: "http://l/a.png",
};

describe("loadM3UPlaylist", () => {
  it("has the core download, store and read the playlist, and gives its entries without the core's nulls", async () => {
    const calls: Record<string, unknown>[] = [];
    bridge = installFakeBridge({
      load_m3u_source: (args) => {
        calls.push(args);
        return { channels: [coreEntry], groups: [] };
      },
    });
    const reports: string[] = [];
    const result = await loadM3UPlaylist("p1", "https://h/list.m3u", (t) => reports.push(t), new Date(0));
    expect(calls).toEqual([
      {
        playlistId: "p1",
        url: "https://h/list.m3u",
        database: CHANNEL_DB,
        passphrase: CHANNEL_CACHE_PASSPHRASE,
        loadedAt: "1970-01-01T00:00:00.000Z",
      },
    ]);
    expect(result).toEqual({
      channels: [
        {
          id: "1",
          name: "A",
          logo: "http://l/a.png",
          tvgLogo: "http://l/a.png",
          stream_icon: "http://l/a.png",
          url: "http://s/a.ts",
        },
      ],
      groups: [],
      cached: true,
    });
    expect(reports).toEqual([
      "Loading playlist...",
      "Connecting to server...",
      "Downloading via backend...",
      "Download complete. Processing...",
    ]);
  });

  it("tells a playlist without channels, which the core stores nothing of", async () => {
    bridge = installFakeBridge({ load_m3u_source: () => ({ channels: [], groups: [] }) });
    await expect(loadM3UPlaylist("p1", "https://h/empty.m3u")).resolves.toEqual({
      channels: [],
      groups: [],
      cached: false,
    });
  });

  it("reads a source's local copy through the core", async () => {
    bridge = installFakeBridge({
      read_m3u_source: ({ playlistId }) => ({ channels: [{ ...coreEntry, id: playlistId }], groups: ["G"] }),
    });
    const { channels, groups } = await readM3USource("p9");
    expect(channels[0].id).toBe("p9");
    expect(groups).toEqual(["G"]);
  });
});
