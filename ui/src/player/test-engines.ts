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
import type { ChannelHttpOptions } from "./native-handover";
import type { LevelInfo } from "./statistics";

export interface FakeHls extends HlsEngine {
  settings: HlsEngineSettings;
  throughCore: boolean;
  http: ChannelHttpOptions | undefined;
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

export interface FakeEngineOptions {
  hls?: boolean;
  mpegts?: boolean;
  mpegtsThrows?: boolean;
  /** Like mpegts.js: an element emptied under the attached engine makes its next append fail. */
  mpegtsFailsWhenEmptied?: boolean;
  /** Receives "attach <address>" and "destroy <address>" in order. */
  log?: string[];
}

export function fakeEngines(options: FakeEngineOptions = {}) {
  const created = { hls: [] as FakeHls[], mpegts: [] as FakeMpegts[] };
  const engines: PlaybackEngines = {
    hlsSupported: () => options.hls ?? true,
    mpegtsSupported: () => options.mpegts ?? true,
    createHls(settings, throughCore, events, http) {
      const engine: FakeHls = {
        settings,
        throughCore,
        http,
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
      let element: HTMLVideoElement | null = null;
      const sourceClosed = () => events.error("MediaError", "MediaMSEError");
      const engine: FakeMpegts = {
        address,
        events,
        stats: {},
        destroyed: false,
        attachAndLoad: vi.fn((video: HTMLVideoElement) => {
          options.log?.push(`attach ${address}`);
          element = video;
          video.setAttribute("src", `blob:${address}`);
          if (options.mpegtsFailsWhenEmptied) video.addEventListener("emptied", sourceClosed);
        }),
        statistics: () => engine.stats,
        destroy() {
          options.log?.push(`destroy ${address}`);
          element?.removeEventListener("emptied", sourceClosed);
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
  Object.defineProperty(video, "networkState", { get: () => (video.hasAttribute("src") ? 1 : 0) });
  video.play = vi.fn(async () => {
    paused = false;
    video.dispatchEvent(new Event("play"));
  });
  video.pause = vi.fn(() => {
    paused = true;
  });
  // As in a browser, emptying a loaded element reports "emptied" a little later.
  video.load = vi.fn(() => {
    if (!video.hasAttribute("src")) queueMicrotask(() => video.dispatchEvent(new Event("emptied")));
  });
  video.setPosition = (seconds) => (position = seconds);
  video.setPaused = (value) => (paused = value);
  video.failWith = (code) => {
    error = { code, message: "" };
    video.dispatchEvent(new Event("error"));
  };
  return video;
}
