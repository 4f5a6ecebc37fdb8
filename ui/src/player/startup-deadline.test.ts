import { describe, expect, it } from "vitest";
import { checkStartup, startupState, type StartupReading } from "./startup-deadline";

type Step = Partial<StartupReading> & { now: number; giveUp: boolean };

function run(steps: Step[]) {
  let state = startupState(0);
  return steps.map(({ giveUp: _, ...step }) => {
    const result = checkStartup(state, { readyState: 0, bufferedEnd: 0, mediaInfo: false, ...step });
    state = result.state;
    return result.giveUp;
  });
}

describe("MPEG-TS start deadline", () => {
  it.each<[string, Step[]]>([
    [
      "nothing ever moves: ten seconds",
      [
        { now: 9_999, giveUp: false },
        { now: 10_000, giveUp: true },
      ],
    ],
    [
      "media info, then metadata, then data: ten seconds from the last of them",
      [
        { now: 4_000, mediaInfo: true, giveUp: false },
        { now: 9_000, mediaInfo: true, readyState: 1, giveUp: false },
        { now: 12_000, mediaInfo: true, readyState: 1, bufferedEnd: 8, giveUp: false },
        { now: 21_999, mediaInfo: true, readyState: 1, bufferedEnd: 8, giveUp: false },
        { now: 22_000, mediaInfo: true, readyState: 1, bufferedEnd: 8, giveUp: true },
      ],
    ],
    [
      "the same readings again are no progress",
      [
        { now: 1_000, readyState: 1, bufferedEnd: 2, giveUp: false },
        { now: 6_000, readyState: 1, bufferedEnd: 2, giveUp: false },
        { now: 11_000, readyState: 1, bufferedEnd: 2, giveUp: true },
      ],
    ],
    [
      "a start that trickles on without a frame: thirty seconds at most",
      [
        { now: 9_000, bufferedEnd: 1, giveUp: false },
        { now: 18_000, bufferedEnd: 2, giveUp: false },
        { now: 27_000, bufferedEnd: 3, giveUp: false },
        { now: 30_000, bufferedEnd: 4, giveUp: true },
      ],
    ],
  ])("%s", (_, steps) => {
    expect(run(steps)).toEqual(steps.map((s) => s.giveUp));
  });
});
