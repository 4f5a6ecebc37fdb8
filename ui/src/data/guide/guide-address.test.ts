import { afterEach, describe, expect, it } from "vitest";
import { CommandFailure, installFakeBridge, type FakeBridge } from "../../test/fake-bridge";
import { readGuideAddress } from "./guide-address";

let bridge: FakeBridge | null = null;
afterEach(() => bridge?.restore());

const PROGRAMME = { channelId: "bbc1.uk", title: "News", description: "", start: 1_000, end: 2_000 };

describe("reading a guide address", () => {
  it("asks the core for the address with the days held to 1–14 and answers programmes by channel id", async () => {
    bridge = installFakeBridge({
      parse_guide: () => ({ programs: { "bbc1.uk": [PROGRAMME] }, channels: {} }),
    });
    for (const days of [3, 0, 40]) {
      expect(await readGuideAddress("http://guide.test/epg.xml.gz", days)).toEqual({ "bbc1.uk": [PROGRAMME] });
    }
    expect(bridge.calls.map((c) => c.args)).toEqual([
      { url: "http://guide.test/epg.xml.gz", days: 3 },
      { url: "http://guide.test/epg.xml.gz", days: 1 },
      { url: "http://guide.test/epg.xml.gz", days: 14 },
    ]);
  });

  it("fails with the core's reason", async () => {
    bridge = installFakeBridge({ parse_guide: () => new CommandFailure("The guide is empty") });
    await expect(readGuideAddress("http://guide.test/empty.xml", 3)).rejects.toThrow("The guide is empty");
  });
});
