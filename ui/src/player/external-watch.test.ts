import { describe, expect, it } from "vitest";
import { positionOfPlayback, recordAtEnd } from "./external-watch";
import type { MpvPosition } from "../data/mpv-positions";

describe("progress at the end of a playback", () => {
  const at = (position: number, duration = 0): MpvPosition => ({ timestamp: "", position, duration });
  it.each([
    ["mpv's position, however long the launch was ago", at(30.4, 7200), 3600, 30],
    ["a paused movie records where it stands, not the hour it sat", at(600, 7200), 4200, 600],
    ["29 s records nothing", at(29, 7200), 29, null],
    ["30 s is recorded", at(30, 7200), 30, 30],
    ["97 % of a known length: finished, nothing left to resume", at(97, 100), 97, 0],
    ["an unknown length does not hold it back", at(5000, 0), 5000, 5000],
    ["without a position: 30 s elapsed", null, 30, 30],
    ["without a position: 29 s elapsed", null, 29.9, null],
    ["nothing known", null, null, null],
  ])("%s", (_, position, elapsed, expected) => {
    expect(recordAtEnd(position, elapsed)?.seconds ?? null).toBe(expected);
  });

  it("marks mpv's position as a resume point, the time since launch not", () => {
    expect(recordAtEnd({ timestamp: "", position: 40, duration: 100 }, 900)).toEqual({
      seconds: 40,
      fromPlayer: true,
      duration: 100,
    });
    expect(recordAtEnd(null, 45)).toEqual({ seconds: 45, fromPlayer: false });
  });

  describe("the record of this playback, never another item's", () => {
    const launchedAt = Date.parse("2026-03-01T10:00:00.700Z");
    const mark = { url: "http://127.0.0.1:1/stream?url=a", launchedAt };
    const other = { path: "http://127.0.0.1:1/stream?url=b", timestamp: "2026-03-01T10:05:00Z", position: 900 };
    const own = { path: mark.url, timestamp: "2026-03-01T10:04:00Z", position: 240 };
    // Records without an address count when written since the launch second.
    const unnamed = (time: string, position: number) => ({ timestamp: `2026-03-01T${time}Z`, position });
    const atLaunch = unnamed("10:00:00", 45);
    const before = unnamed("09:59:59", 80);
    const newest = unnamed("10:20:00", 1200);
    it.each([
      ["its own address first", [own, other], own],
      ["another item's address never", [other], null],
      ["one without an address, of the launch second", [before, atLaunch], atLaunch],
      ["one without an address, older than the launch", [before], null],
      [
        "of several without an address, the newest since the launch",
        [atLaunch, newest, unnamed("10:10:00", 600), before],
        newest,
      ],
    ] as const)("%s", (_, records, expected) => {
      expect(positionOfPlayback(records, mark)).toBe(expected);
    });
  });
});
