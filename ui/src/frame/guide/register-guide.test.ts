// @vitest-environment-options { "url": "https://app.kestro.test/index.html" }
import { afterEach, describe, expect, it, vi } from "vitest";
import { GUIDE_CACHE_PASSPHRASE } from "../../config/build-settings";
import { GUIDE_DB, guideStore } from "../../data/guide/guide-store";
import { encryptText } from "../../lib/crypto/openssl-aes";
import { epgMemory } from "../../state/epg-memory";
import { installFakeBridge } from "../../test/fake-bridge";
import { sqlHandlers, type SqlFiles } from "../../test/sql-bridge";
import { frameIntegrations } from "../integrations";
import { resetAppStorage } from "../startup/reset";
import { registerGuideServices } from "./register-guide";

afterEach(() => vi.restoreAllMocks());

describe("the guide's part in the frame", () => {
  it("deletes a source's guide, empties the memory store, and clears every guide row on a full reset", async () => {
    for (const level of ["log", "error"] as const) vi.spyOn(console, level).mockImplementation(() => {});
    const files: SqlFiles = new Map();
    const bridge = installFakeBridge({ ...(await sqlHandlers(files)), path_exists: () => false });
    registerGuideServices();
    await guideStore.loadChannelsEpg("a", ["tables"]);
    const data = await encryptText("[]", GUIDE_CACHE_PASSPHRASE);
    for (const id of ["a", "b"]) {
      files.get(GUIDE_DB)!.run(`INSERT INTO epg_channels VALUES ('${id}_k', '${id}', 'k', 'K', '', '${data}', 0, 1)`);
    }
    epgMemory
      .getState()
      .setCategoryCache("News", { category: "News", channelIds: ["k"], programs: {}, cachedAt: 1, isStale: false });

    const guide = frameIntegrations().guide;
    await guide.deletePlaylistData("a");
    guide.clearMemory();
    expect(await guideStore.loadAllPlaylistEpg("a")).toEqual({});
    expect(Object.keys(await guideStore.loadAllPlaylistEpg("b"))).toEqual(["k"]);
    expect(epgMemory.getState().categoryCache.size).toBe(0);

    await resetAppStorage();
    expect(await guideStore.loadAllPlaylistEpg("b")).toEqual({});
    bridge.restore();
  });
});
