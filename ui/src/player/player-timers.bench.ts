// Four players on one page: do the statistics (1 s), stall (5 s) and quality
// (10 s) timers keep their periods? Real timers, fake engines, for one player
// and for four, on a quiet event loop and on one kept busy by 30 ms tasks
// every 100 ms (a list being drawn). Run: bench/player-timers/run.sh
import { bench, describe } from "vitest";
import { PlaybackSession } from "./playback-session";
import { fakeEngines, scriptedVideo } from "./test-engines";

const RUN_MS = 10_500;
const TIMERS = { measure: 1000, checkStall: 5000, adjustQuality: 10_000 } as const;
type TimerName = keyof typeof TIMERS;

const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

async function run(players: number, busy: boolean) {
  const proto = PlaybackSession.prototype as unknown as Record<TimerName, (this: PlaybackSession) => void>;
  const originals = { ...Object.fromEntries(Object.keys(TIMERS).map((k) => [k, proto[k as TimerName]])) } as Record<
    TimerName,
    () => void
  >;
  const calls = new Map<PlaybackSession, Record<TimerName, number[]>>();
  for (const name of Object.keys(TIMERS) as TimerName[]) {
    proto[name] = function (this: PlaybackSession) {
      if (!calls.has(this)) calls.set(this, { measure: [], checkStall: [], adjustQuality: [] });
      calls.get(this)![name].push(performance.now());
      originals[name].call(this);
    };
  }
  const sources = [
    "http://cdn/a/master.m3u8",
    "http://h/live/u/p/2.ts",
    "http://cdn/c/master.m3u8",
    "http://cdn/d.mp4",
  ];
  const started: number[] = [];
  const sessions = sources.slice(0, players).map((source) => {
    const session = new PlaybackSession(scriptedVideo(), {
      source,
      autoplay: true,
      volume: 1,
      userAgent: "",
      inShell: false,
      relayAddressFor: null,
      engines: fakeEngines().engines,
      onChange: () => {},
    });
    void session.start().then(() => started.push(performance.now()));
    return session;
  });
  let busyTimer: ReturnType<typeof setInterval> | undefined;
  if (busy) {
    busyTimer = setInterval(() => {
      const until = performance.now() + 30;
      while (performance.now() < until) {
        // the event loop is taken
      }
    }, 100);
  }
  await sleep(RUN_MS);
  clearInterval(busyTimer);
  sessions.forEach((s) => s.dispose());
  Object.assign(proto, originals);

  const rows: Record<string, string | number>[] = [];
  for (const name of Object.keys(TIMERS) as TimerName[]) {
    const gaps: number[] = [];
    let count = 0;
    for (const record of calls.values()) {
      const times = record[name];
      count += times.length;
      for (let i = 1; i < times.length; i++) gaps.push(times[i] - times[i - 1]);
    }
    const firsts = [...calls.values()].map((r, i) => (r[name][0] ?? NaN) - (started[i] ?? 0));
    const period = TIMERS[name];
    rows.push({
      players,
      loop: busy ? "busy" : "quiet",
      timer: `${name} (${period} ms)`,
      calls: count,
      expected: players * Math.floor(RUN_MS / period),
      "mean period ms": gaps.length ? (gaps.reduce((a, b) => a + b, 0) / gaps.length).toFixed(1) : "-",
      "worst period ms": gaps.length ? Math.max(...gaps).toFixed(1) : "-",
      "first call after start ms": Number.isFinite(Math.max(...firsts)) ? Math.max(...firsts).toFixed(1) : "-",
    });
  }
  return rows;
}

describe("player timers", () => {
  bench(
    "one and four players, quiet and busy event loop",
    async () => {
      // The players' own log lines would bury the table.
      const quiet = { info: console.info, warn: console.warn, debug: console.debug };
      console.info = console.warn = console.debug = () => {};
      const rows = [...(await run(1, false)), ...(await run(4, false)), ...(await run(4, true))];
      Object.assign(console, quiet);
      console.table(rows);
    },
    { iterations: 1, warmupIterations: 0, time: 0, warmupTime: 0 },
  );
});
