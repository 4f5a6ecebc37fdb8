// @vitest-environment-options { "url": "https://app.kestro.test/index.html" }
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { GUIDE_CACHE_PASSPHRASE } from "../config/build-settings";
import { GUIDE_DB, guideStore } from "../data/guide/guide-store";
import { encryptText } from "../lib/crypto/openssl-aes";
import { appStore } from "../state/app-store";
import { epgMemory } from "../state/epg-memory";
import { installFakeBridge, type FakeBridge } from "../test/fake-bridge";
import { sqlHandlers, type SqlFiles } from "../test/sql-bridge";
import { liveGuide, rowProgramme } from "./guide-access";
import { nowAndNext } from "./programme-rules";
import { registerStoredGuide } from "./stored-guide";

let bridge: FakeBridge;
let files: SqlFiles;
const START = Date.parse("2024-03-01T19:00:00.000Z");
const HOUR = 3_600_000;

beforeEach(async () => {
  files = new Map();
  bridge = installFakeBridge(await sqlHandlers(files));
  vi.spyOn(console, "log").mockImplementation(() => {});
  registerStoredGuide();
  await guideStore.loadChannelsEpg("m", ["tables"]);
  const list = [0, 2].map((h) => ({
    id: `bbc1.uk-${START + h * HOUR}`,
    channelId: "bbc1.uk",
    title: `At ${h}`,
    description: "",
    start: new Date(START + h * HOUR).toISOString(),
    end: new Date(START + (h + 1) * HOUR).toISOString(),
    timestamp: 1,
  }));
  const encrypted = await encryptText(JSON.stringify(list), GUIDE_CACHE_PASSPHRASE);
  files
    .get(GUIDE_DB)!
    .run(`INSERT INTO epg_channels VALUES ('m_bbc1.uk', 'm', 'bbc1.uk', 'BBC', '', '${encrypted}', 2, 1)`);
});
afterEach(() => {
  bridge.restore();
  epgMemory.getState().clearAllCache();
  vi.restoreAllMocks();
});

describe("the live view's stored guide", () => {
  it("reads a channel's programmes as times, moved by the source's guide time shift", async () => {
    appStore.setState({ playlists: [{ id: "m", name: "M", type: "m3u", guideTimeShift: 1 }] });
    const programmes = await liveGuide().loadChannelEpg("m", "bbc1.uk");
    expect(programmes.map((p) => [p.title, p.start])).toEqual([
      ["At 0", START + HOUR],
      ["At 2", START + 3 * HOUR],
    ]);
    // Between the two programmes: only the next one.
    expect(nowAndNext(programmes, START + 2.5 * HOUR).map((p) => p.title)).toEqual(["At 2"]);
  });

  it("keeps category guides in the EPG memory store, which Clear EPG Cache empties", async () => {
    appStore.setState({ playlists: [{ id: "m", name: "M", type: "m3u" }] });
    const programmes = await liveGuide().loadEpgForChannels("m", [{ epg_channel_id: "bbc1.uk" }, { name: "None" }]);
    liveGuide().setCategoryCache("UK", { channelKeys: ["bbc1.uk", "None"], programmes, time: 5, isStale: false });
    expect(epgMemory.getState().getCategoryCache("UK")?.channelIds).toEqual(["bbc1.uk"]);
    expect(rowProgramme(liveGuide().categoryCache(), "bbc1.uk", START + 10)?.title).toBe("At 0");
    epgMemory.getState().clearAllCache();
    expect(liveGuide().categoryCache().size).toBe(0);
  });

  it("reads the guide channel the user chose for a channel, its own while the choice is not stored", async () => {
    appStore.setState({
      playlists: [{ id: "m", name: "M", type: "m3u" }],
      guideMappings: { m: { "zed.id": "bbc1.uk", "bbc1.uk": "gone.id" }, other: { Plain: "bbc1.uk" } },
    });
    const programmes = await liveGuide().loadEpgForChannels("m", [
      { epg_channel_id: "zed.id", name: "Zed" },
      { epg_channel_id: "bbc1.uk" },
      { name: "Plain" },
    ]);
    expect(Object.keys(programmes).sort()).toEqual(["bbc1.uk", "zed.id"]);
    expect(programmes["zed.id"].map((p) => p.title)).toEqual(["At 0", "At 2"]);
  });
});
