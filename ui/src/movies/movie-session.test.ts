import { beforeEach, describe, expect, it, vi } from "vitest";
import { createMovieSession, type MovieSessionDeps } from "./movie-session";
import { recordWatched } from "../state/history";
import type { MpvPosition } from "../data/mpv-positions";
import type { HistoryEntry } from "../state/types";

const movie = { id: 42, stream_id: 42, name: "Heat", stream_icon: "http://img/heat.jpg", container_extension: "mkv" };
const RELAYED = "http://127.0.0.1:7000/stream?url=heat";

function setup(overrides: Partial<MovieSessionDeps> = {}) {
  let now = 1_000_000;
  let history: HistoryEntry[] = [];
  let positions: MpvPosition[] | null = [];
  const launches: Record<string, unknown>[] = [];
  const nativePlaying: boolean[] = [];
  const deps: MovieSessionDeps = {
    inShell: () => true,
    streamUrl: (m) => `http://panel/movie/u/p/${m.stream_id}.${m.container_extension}`,
    relayAddress: async () => RELAYED,
    windowFrame: async () => ({ position: { x: 10.4, y: 20 }, size: { width: 1400, height: 900 } }),
    launch: async (options) => launches.push(options),
    stop: vi.fn(async () => null),
    positions: async () => positions,
    history: () => history,
    record: (item) => (history = recordWatched(history, item, new Date(now), () => `h${history.length}`)),
    playerSettings: () => ({ hardwareAcceleration: true, bufferSize: 30 }),
    setNativePlaying: (on) => nativePlaying.push(on),
    now: () => now,
    sleep: async (ms) => void (now += ms),
    ...overrides,
  };
  return {
    session: createMovieSession(deps),
    deps,
    launches,
    nativePlaying,
    advance: (seconds: number) => (now += seconds * 1000),
    reported: (list: MpvPosition[] | null) => (positions = list),
    history: () => history,
  };
}

describe("a movie in mpv", () => {
  let t: ReturnType<typeof setup>;
  beforeEach(() => {
    t = setup();
    vi.spyOn(console, "log").mockImplementation(() => {});
  });

  it("lays mpv over the window below its top 60 pixels and resumes where the last playback ended", async () => {
    await t.session.play(movie);
    expect(t.launches[0]).toEqual({
      url: RELAYED,
      title: "Heat",
      x: 10,
      y: 80,
      width: 1400,
      height: 840,
      preferredPlayer: "mpv",
      hardwareAcceleration: true,
      bufferSize: 30,
    });
    t.advance(30);
    expect(await t.session.end("stop")).toBe(30);
    expect(t.deps.stop).toHaveBeenCalledTimes(1);
    expect(t.history()[0]).toMatchObject({ type: "movie", itemId: 42, name: "Heat", progress: 30 });

    await t.session.play(movie);
    expect(t.launches[1]).toMatchObject({ startPosition: 30 });
    expect(t.nativePlaying).toEqual([true, false, true]);
  });

  it("records where mpv stood, not the time a paused movie sat open", async () => {
    await t.session.play(movie);
    t.advance(3600);
    t.reported([{ path: RELAYED, timestamp: new Date().toISOString(), position: 612.6, duration: 6000 }]);
    expect(await t.session.end("exit")).toBe(613);
    expect(t.history()[0]).toMatchObject({ progress: 613, duration: 6000 });
    expect(t.deps.stop).not.toHaveBeenCalled();
  });

  it("leaves Continue Watching once watched to the end, and starts from the beginning next time", async () => {
    await t.session.play(movie);
    t.advance(1200);
    t.reported([{ path: RELAYED, timestamp: new Date().toISOString(), position: 1200, duration: 6000 }]);
    await t.session.end("exit");
    expect(t.history()[0]).toMatchObject({ progress: 1200 });

    await t.session.play(movie);
    t.advance(4800);
    t.reported([{ path: RELAYED, timestamp: new Date().toISOString(), position: 5820, duration: 6000 }]);
    await t.session.end("exit");
    // Continue Watching lists progress above 30 s only.
    expect(t.history()).toHaveLength(1);
    expect(t.history()[0]).toMatchObject({ progress: 0 });
    await t.session.play(movie);
    expect(t.launches[2]).not.toHaveProperty("startPosition");
  });

  it("records nothing after 29 s, and once for two exit events within a second", async () => {
    await t.session.play(movie);
    t.advance(29);
    expect(await t.session.end("stop")).toBeNull();
    expect(t.history()).toEqual([]);

    await t.session.play(movie);
    t.advance(40);
    t.reported(null); // the position file cannot be read: the time since launch counts
    const [first, second] = await Promise.all([t.session.end("exit"), t.session.end("exit")]);
    expect([first, second]).toEqual([40, null]);
    expect(t.history()).toHaveLength(1);
  });

  it("falls back to the window's player when mpv cannot start, and plays there outside the shell", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    const failing = setup({ launch: async () => Promise.reject(new Error("Failed to start MPV: not found")) });
    expect(await failing.session.play(movie)).toEqual({
      kind: "internal",
      address: RELAYED,
      url: "http://panel/movie/u/p/42.mkv",
    });
    expect(failing.nativePlaying).toEqual([true, false]);
    expect(await failing.session.end("exit")).toBeNull();

    const browser = setup({ inShell: () => false, relayAddress: async () => Promise.reject(new Error("no relay")) });
    expect(await browser.session.play(movie)).toMatchObject({
      kind: "internal",
      address: "http://panel/movie/u/p/42.mkv",
    });
    expect(await browser.session.play({ ...movie, stream_id: "" })).toBeNull();
  });
});
