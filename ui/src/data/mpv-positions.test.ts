import { afterEach, describe, expect, it, vi } from "vitest";
import { CommandFailure, installFakeBridge, type FakeBridge } from "../test/fake-bridge";
import { getMpvLastPosition, isValidResumePosition } from "./mpv-positions";

let bridge: FakeBridge | undefined;
afterEach(() => {
  bridge?.restore();
  vi.restoreAllMocks();
});

describe("mpv positions", () => {
  it.each([
    [25, undefined, false],
    // 30 s in is the first point worth resuming.
    [29.9, undefined, false],
    [30, undefined, true],
    [30, 3600, true],
    // No length known: nothing holds it back.
    [600, 0, true],
    [600, undefined, true],
    // 95 % of a known length (3420 of 3600) is the end.
    [3400, 3600, true],
    [3419.9, 3600, true],
    [3420, 3600, false],
    [3450, 3600, false],
  ])("position %d of %s is worth resuming: %s", (position, duration, expected) => {
    expect(isValidResumePosition({ position, duration })).toBe(expected);
  });

  it("returns the latest record by time, or null when none can be read", async () => {
    vi.spyOn(console, "log").mockImplementation(() => {});
    vi.spyOn(console, "warn").mockImplementation(() => {});
    const records = [
      { timestamp: "2026-01-02T10:00:00Z", position: 100 },
      { timestamp: "2026-01-03T09:00:00Z", position: 300 },
      { timestamp: "garbage", position: 1 },
      { timestamp: "2026-01-01T23:00:00Z", position: 200 },
    ];
    let answer: unknown = records;
    bridge = installFakeBridge({ get_mpv_all_positions: () => answer });
    expect(await getMpvLastPosition()).toEqual(records[1]);
    answer = [];
    expect(await getMpvLastPosition()).toBeNull();
    answer = new CommandFailure("Could not read timestamp file: No such file or directory");
    expect(await getMpvLastPosition()).toBeNull();
  });
});
