import { beforeEach, describe, expect, it, vi } from "vitest";
import { createSeriesSession, type PlayingEpisode, type SeriesSessionDeps } from "./series-session";
import { seasonsOf } from "./episode-rules";
import { recordWatched } from "../state/history";
import type { MpvPosition } from "../data/mpv-positions";
import type { HistoryEntry } from "../state/types";

const seasons = seasonsOf({
  episodes: {
    "1": [
      { id: 11, episode_num: 1, title: "Pilot" },
      { id: 12, episode_num: 2, title: "" },
    ],
  },
});
const series = { id: 7, series_id: 7, name: "Show", cover: "http://img/show.jpg" };
const at = (n: number): PlayingEpisode => ({ series, season: "1", episode: seasons["1"][n], seasons });

function setup() {
  let now = 1_000_000;
  let history: HistoryEntry[] = [];
  let positions: MpvPosition[] | null = [];
  const launches: Record<string, unknown>[] = [];
  const steps: string[] = [];
  const deps: SeriesSessionDeps = {
    inShell: () => true,
    streamUrl: (e) => `http://panel/series/u/p/${e.id}.mp4`,
    relayAddress: async (url) => `relay:${url}`,
    windowFrame: async () => ({ position: { x: 0, y: 0 }, size: { width: 1400, height: 900 } }),
    launch: async (options) => void launches.push(options),
    stop: vi.fn(async () => null),
    positions: async () => {
      steps.push("read");
      return positions;
    },
    history: () => history,
    playlistId: () => "x1",
    record: (item) => (history = recordWatched(history, item, new Date(now), () => "h1")),
    playerSettings: () => ({ hardwareAcceleration: false, bufferSize: 10 }),
    setNativePlaying: () => {},
    now: () => now,
    sleep: async (ms) => {
      steps.push(`wait ${ms}`);
      now += ms;
    },
  };
  return {
    session: createSeriesSession(deps),
    launches,
    steps,
    advance: (seconds: number) => (now += seconds * 1000),
    report: (position: number, duration: number) =>
      (positions = [{ path: `relay:http://panel/series/u/p/11.mp4`, timestamp: "", position, duration }]),
    history: () => history,
  };
}

describe("episodes in mpv", () => {
  let t: ReturnType<typeof setup>;
  beforeEach(() => {
    t = setup();
    vi.spyOn(console, "log").mockImplementation(() => {});
  });

  it("starts one playback for two clicks within 2 s, titled and entered in the history at once", async () => {
    const [first, second] = await Promise.all([t.session.play(at(0)), t.session.play(at(0))]);
    expect([first?.kind, second]).toEqual(["native", null]);
    expect(t.launches).toHaveLength(1);
    expect(t.launches[0]).toMatchObject({ title: "Show - S1E1", y: 60, height: 840 });
    expect(t.launches[0]).not.toHaveProperty("startPosition");
    expect(t.history()[0]).toMatchObject({ type: "series", itemId: 7, name: "Show - S1E1 - Pilot", progress: 0 });
  });

  it.each([
    ["at 40 % resumes there next time", 400, 1000, { progress: 400, resumePosition: 400 }, 400],
    [
      "at 97 % of a known length: finished, nothing to resume",
      970,
      1000,
      { progress: 0, resumePosition: 0 },
      undefined,
    ],
    ["below 30 s records nothing", 29, 1000, { progress: 0, resumePosition: undefined }, undefined],
  ])("an exit %s", async (_, position, duration, recorded, nextStart) => {
    await t.session.play(at(0));
    t.advance(600);
    t.report(position, duration);
    await t.session.end("exit");
    // mpv writes its position as it quits: read it 500 ms after the exit.
    expect(t.steps).toEqual(["wait 500", "read"]);
    expect(t.history()[0]).toMatchObject(recorded);
    t.advance(5);
    await t.session.play(at(0));
    expect(t.launches[1].startPosition).toBe(nextStart);
  });

  it("records the time since launch, without a resume point, when mpv reported nothing", async () => {
    await t.session.play(at(0));
    t.advance(95);
    expect(await t.session.end("exit")).toEqual({ seconds: 95, fromPlayer: false });
    expect(t.history()[0]).toMatchObject({ progress: 95, resumePosition: undefined });
  });

  it("does not carry one episode's position over to the next", async () => {
    await t.session.play(at(0));
    t.advance(600);
    t.report(400, 1000);
    await t.session.end("exit");
    t.advance(5);
    await t.session.play(at(1));
    expect(t.launches[1]).not.toHaveProperty("startPosition");
    expect(t.history()[0]).toMatchObject({ name: "Show - S1E2 - Episode 2", progress: 0, resumePosition: undefined });
  });
});
