import { describe, expect, it } from "vitest";
import { checkStartupNudge, INITIAL_NUDGE, type ElementReading, type NudgeState } from "./startup-nudge";

const METADATA_ONLY: ElementReading = { readyState: 1, position: 0, paused: true, buffered: { start: 0.02, end: 5 } };
const CLOCK_STILL: ElementReading = {
  readyState: 4,
  position: 0.24,
  paused: false,
  buffered: { start: 0.02, end: 30 },
};

/** Feeds the same reading `checks` times and returns the seeks asked for. */
function run(reading: ElementReading, checks: number, state: NudgeState = INITIAL_NUDGE) {
  const seeks: (number | null)[] = [];
  for (let i = 0; i < checks; i++) {
    const result = checkStartupNudge(state, reading);
    state = result.state;
    seeks.push(result.seekTo);
  }
  return seeks;
}

describe("start nudge", () => {
  it.each([
    ["no frame on buffered data, seeks into the range", METADATA_ONLY, [null, 0.22, null, 0.22]],
    ["clock still while asked to play, seeks past the position", CLOCK_STILL, [null, null, 0.44, null, 0.44]],
    ["paused with a frame shown: the user's pause", { ...CLOCK_STILL, paused: true }, [null, null, null]],
    [
      "nothing buffered ahead: waiting for data",
      { ...CLOCK_STILL, buffered: { start: 0, end: 0.5 } },
      [null, null, null],
    ],
    ["no buffered range at all", { ...METADATA_ONLY, buffered: null }, [null, null, null]],
  ])("%s", (_name, reading, expected) => {
    expect(run(reading, expected.length)).toEqual(expected);
  });

  it("gives at most three nudges", () => {
    expect(run(METADATA_ONLY, 10).filter((seek) => seek !== null)).toHaveLength(3);
  });

  it("starts counting again once the clock moves", () => {
    let state = INITIAL_NUDGE;
    for (const position of [0.24, 0.24, 1.1, 1.1]) {
      const result = checkStartupNudge(state, { ...CLOCK_STILL, position });
      state = result.state;
      expect(result.seekTo).toBeNull();
    }
    expect(checkStartupNudge(state, { ...CLOCK_STILL, position: 1.1 }).seekTo).toBeCloseTo(1.3);
  });
});
