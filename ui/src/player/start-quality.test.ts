import { describe, expect, it } from "vitest";
import { startLevelFor } from "./start-quality";

const ladder = [
  { height: 360, bitrate: 800_000 },
  { height: 720, bitrate: 2_500_000 },
  { height: 1080, bitrate: 5_000_000 },
  { height: 720, bitrate: 3_000_000 },
];

describe("the HLS start level for the default quality", () => {
  it.each<[string | undefined, { height: number; bitrate: number }[], number]>([
    ["auto", ladder, -1],
    [undefined, ladder, -1],
    ["8k", ladder, -1],
    ["4k", ladder, 2],
    ["1080p", ladder, 2],
    ["720p", ladder, 3], // the better of two 720p levels
    ["480p", ladder, 0],
    ["480p", [ladder[1], ladder[2]], 0], // nothing that low: the shortest
    ["720p", [{ height: 0, bitrate: 1 }], -1], // no heights known
    ["720p", [], -1],
  ])("%s over %j starts at %i", (quality, levels, index) => expect(startLevelFor(quality, levels)).toBe(index));
});
