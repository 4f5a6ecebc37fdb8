import { afterEach, expect, it } from "vitest";
import { installFakeBridge, type FakeBridge } from "../../test/fake-bridge";
import { findProgrammes } from "./programme-search";

let bridge: FakeBridge | undefined;
afterEach(() => bridge?.restore());

const HOUR = 3_600_000;
const NOW = Date.UTC(2026, 11, 16, 20, 0);

it("ranks against the stored times and shows the source's shifted times", async () => {
  bridge = installFakeBridge({
    search_programmes: (args) => [
      {
        channelKey: "bbc1.uk",
        channelName: "BBC One",
        title: "News",
        start: Number(args.now),
        end: Number(args.now) + HOUR,
        live: true,
      },
    ],
  });
  const [hit] = await findProgrammes({ id: "p1", guideTimeShift: 2 }, "news", NOW);
  expect(bridge.calls[0].args).toMatchObject({ playlistId: "p1", query: "news", now: NOW - 2 * HOUR });
  expect(hit).toMatchObject({ id: `bbc1.uk-${NOW - 2 * HOUR}`, start: NOW, end: NOW + HOUR, live: true });
});
