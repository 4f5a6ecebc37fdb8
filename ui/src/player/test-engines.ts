// Fake streaming engines and a scriptable video element for player tests.
import { vi } from "vitest";
import type {
  HlsEngine,
  HlsEngineEvents,
  MpegtsEngine,
  MpegtsEngineEvents,
  MpegtsStatistics,
  PlaybackEngines,
} from "./engine-types";
import type { HlsEngineSettings } from "./engine-settings";
import type { LevelInfo } from "./statistics";

export interface FakeHls extends HlsEngine {
  settings: HlsEngineSettings;
  throughCore: boolean;
  events: HlsEngineEvents;
  loaded: string | null;
  levelList: LevelInfo[];
  current: number;
  next: number | null;
  destroyed: boolean;
}

export interface FakeMpegts extends MpegtsEngine {
  address: string;
  events: MpegtsEngineEvents;
  stats: MpegtsStatistics;
  destroyed: boolean;
}

export function fakeEngines(options: { hls?: boolean; mpegts?: boolean; mpegtsThrows?: boolean } = {}) {
  const created = { hls: [] as FakeHls[], mpegts: [] as FakeMpegts[] };
  const engines: PlaybackEngines = {
    hlsSupported: () => options.hls ?? true,
    mpegtsSupported: () => options.mpegts ?? true,
    createHls(settings, throughCore, events) {
      const engine: FakeHls = {
        settings,
        throughCore,
        events,
        loaded: null,
        levelList: [],
        current: -1,
        next: null,
        destroyed: false,
        load(address) {
          engine.loaded = address;
        },
        startLoad: vi.fn(),
        recoverMediaError: vi.fn(),
        destroy() {
          engine.destroyed = true;
        },
        levels: () => engine.levelList,
        currentLevel: () => engine.current,
        setCurrentLevel(index) {
          engine.current = index;
        },
        setNextLevel(index) {
          engine.next = index;
          engine.current = index;
        },
        subtitleTracks: () => [],
        setSubtitleTrack: vi.fn(),
        audioTracks: () => [{ name: "English" }, { lang: "de" }],
        audioTrack: () => 0,
        setAudioTrack: vi.fn(),
        bandwidthEstimate: () => 4_000_000,
      };
      created.hls.push(engine);
      return engine;
    },
    createMpegts(address, events) {
      if (options.mpegtsThrows) throw new Error("MediaSource missing");
      const engine: FakeMpegts = {
        address,
        events,
        stats: {},
        destroyed: false,
        attachAndLoad: vi.fn(),
        statistics: () => engine.stats,
        destroy() {
          engine.destroyed = true;
        },
      };
      created.mpegts.push(engine);
      return engine;
    },
  };
  return { engines, created };
}

export interface ScriptedVideo extends HTMLVideoElement {
  setPosition(seconds: number): void;
  setPaused(paused: boolean): void;
  failWith(code: number): void;
}

/** A real element whose media behaviour the test drives. */
export function scriptedVideo(): ScriptedVideo {
  const video = document.createElement("video") as ScriptedVideo;
  let paused = true;
  let position = 0;
  let error: { code: number; message: string } | null = null;
  Object.defineProperty(video, "paused", { get: () => paused });
  Object.defineProperty(video, "ended", { get: () => false });
  Object.defineProperty(video, "currentTime", { get: () => position, set: (v: number) => (position = v) });
  Object.defineProperty(video, "error", { get: () => error });
  video.play = vi.fn(async () => {
    paused = false;
    video.dispatchEvent(new Event("play"));
  });
  video.pause = vi.fn(() => {
    paused = true;
  });
  video.load = vi.fn();
  video.setPosition = (seconds) => (position = seconds);
  video.setPaused = (value) => (paused = value);
  video.failWith = (code) => {
    error = { code, message: "" };
    video.dispatchEvent(new Event("error"));
  };
  return video;
}
