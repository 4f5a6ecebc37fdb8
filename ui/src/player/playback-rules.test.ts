import { describe, expect, it } from "vitest";
import {
  bandwidthBadge,
  bufferBadge,
  estimatedAudioBitrate,
  framesPerSecond,
  hlsStatsFields,
  mpegtsStatsFields,
  qualityLabel,
  resolutionClass,
  secondsBufferedAhead,
} from "./statistics";
import { autoQualityTick, initialAutoQuality, pickLevelForBandwidth } from "./auto-quality";
import { decideVideoError } from "./video-errors";
import { checkStall, INITIAL_STALL } from "./stall-watch";
import { formatPlaybackTime } from "./time-format";
import { fragmentByteCount } from "./fragment-bytes";
import { nativePlayerArgs } from "./native-handover";
import { progressToRecord, resumeOffer } from "./watch-progress";
import { DEFAULT_SETTINGS } from "../state/defaults";
import type { HistoryEntry } from "../state/types";

const ranges = (...ends: number[]) => ({ length: ends.length, end: (i: number) => ends[i] });

describe("statistics", () => {
  it.each([
    [500_000, 128_000],
    [1_250_000, 150_000],
    [5_000_000, 192_000],
  ])("audio bitrate estimated from a %i bps level is %i", (level, audio) => {
    expect(estimatedAudioBitrate(level)).toBe(audio);
  });

  it("takes HLS figures from the engine and the current level", () => {
    const level = {
      height: 720,
      bitrate: 2_500_000,
      frameRate: 25,
      videoCodec: "avc1.4d401f",
      audioCodec: "mp4a.40.2",
    };
    expect(hlsStatsFields(Number.NaN, 4096, level)).toEqual({
      bandwidth: 0,
      bytesRead: 4096,
      videoBitrate: 2_500_000,
      audioBitrate: 192_000,
      videoCodec: "avc1.4d401f",
      audioCodec: "mp4a.40.2",
    });
  });

  it("derives MPEG-TS figures from the engine's speed in KB/s", () => {
    expect(mpegtsStatsFields(250, 10, 3)).toEqual({
      bandwidth: 2_048_000,
      videoBitrate: 2_048_000,
      audioBitrate: 245_760,
      bytesRead: 2_560_000,
      droppedPackets: 3,
    });
    expect(mpegtsStatsFields(250, 0, undefined)).not.toHaveProperty("bytesRead");
    expect(mpegtsStatsFields(undefined, 10, 1)).toEqual({ droppedPackets: 1 });
  });

  it.each([
    [100, 150, 2, 30, 25],
    [100, 100, 1, 29.97, 30],
    [100, 100, 1, undefined, 0],
  ])("fps from %i to %i decoded frames over %is (engine %s) is %i", (before, after, secs, engine, fps) => {
    expect(framesPerSecond(before, after, secs, engine)).toBe(fps);
  });

  it("measures the buffer ahead of the position", () => {
    expect(secondsBufferedAhead(ranges(), 5)).toBe(0);
    expect(secondsBufferedAhead(ranges(4, 12.5), 10)).toBe(2.5);
  });

  it.each([
    [2160, "UHD"],
    [1080, "FHD"],
    [1079, "HD"],
    [720, "HD"],
    [576, "SD"],
    [0, "SD"],
  ] as const)("height %i is %s", (height, label) => {
    expect(resolutionClass(height)).toBe(label);
  });

  it("formats the control bar's badges and the quality menu", () => {
    expect(bandwidthBadge(5_350_000)).toBe("5.3M");
    expect(bufferBadge(1.94)).toEqual({ text: "1.9s", low: true });
    expect(bufferBadge(2)).toEqual({ text: "2.0s", low: false });
    expect(qualityLabel({ height: 1080, bitrate: 4_800_000 })).toBe("1080p (4.8 Mbps)");
  });
});

describe("automatic quality", () => {
  const levels = [
    { height: 360, bitrate: 800_000 },
    { height: 720, bitrate: 2_000_000 },
    { height: 1080, bitrate: 5_000_000 },
  ];

  it.each([
    [10_000_000, 2],
    [7_500_000, 2],
    [7_499_999, 1],
    [3_000_000, 1],
    [2_999_999, 0],
    [1_200_000, 0],
    [500_000, 0], // below every level: the lowest is the best the line can do
  ])("average %i bps picks level %i", (average, level) => {
    expect(pickLevelForBandwidth(levels, average)).toBe(level);
  });

  it("samples at most every 5 s, decides after 3 samples and waits 10 s after a switch", () => {
    let state = initialAutoQuality(0);
    const bytesPerSecond = 500_000; // 4 Mbit/s -> level 1
    const tick = (now: number, selected: number) => {
      const result = autoQualityTick(state, {
        now,
        totalBytes: (now / 1000) * bytesPerSecond,
        levels,
        selectedLevel: selected,
      });
      state = result.state;
      return result.switchTo;
    };
    expect(tick(3_000, 2)).toBeNull(); // too soon for a sample
    expect(tick(10_000, 2)).toBeNull();
    expect(tick(20_000, 2)).toBeNull();
    expect(state.samples).toHaveLength(2);
    expect(tick(30_000, 2)).toBe(1);
    expect(tick(35_000, 1)).toBeNull(); // within 10 s of the switch
    expect(tick(40_000, 1)).toBeNull(); // already on the right level
    for (let t = 50_000; t <= 120_000; t += 10_000) tick(t, 1);
    expect(state.samples).toHaveLength(6);
  });

  it("does nothing without levels", () => {
    const state = initialAutoQuality(0);
    expect(autoQualityTick(state, { now: 60_000, totalBytes: 1e9, levels: [], selectedLevel: -1 }).switchTo).toBeNull();
  });
});

describe("video element errors", () => {
  it.each([
    [3, 0, { action: "retry" }],
    [4, 1, { action: "retry" }],
    [
      3,
      2,
      {
        action: "fail",
        message: 'This stream requires a native player. Click "Open in Native Player" below.',
        reason: "Unsupported video codec",
      },
    ],
    [2, 1, { action: "retry" }],
    [
      2,
      2,
      {
        action: "fail",
        message: "Connection failed after multiple attempts.",
        reason: "Stream unavailable - network error",
      },
    ],
    [1, 0, { action: "ignore" }],
    [undefined, 0, { action: "ignore" }],
  ])("code %s after %i retries", (code, retries, decision) => {
    expect(decideVideoError(code, retries)).toEqual(decision);
  });
});

describe("stall watch", () => {
  it("flags three frozen checks in a row while playing; movement or a pause resets", () => {
    const run = (steps: [number, boolean][]) => {
      let state = INITIAL_STALL;
      return steps.map(([position, playing]) => {
        const result = checkStall(state, position, playing);
        state = result.state;
        return result.stuck;
      });
    };
    expect(
      run([
        [5, true],
        [5, true],
        [5, true],
        [5, true],
      ]),
    ).toEqual([false, false, false, true]);
    expect(
      run([
        [5, true],
        [5, true],
        [5, true],
        [6, true],
        [6, true],
        [6, true],
      ]),
    ).toEqual([false, false, false, false, false, false]);
    expect(
      run([
        [5, true],
        [5, true],
        [5, false],
        [5, true],
        [5, true],
      ]),
    ).toEqual([false, false, false, false, false]);
  });
});

describe("playback times", () => {
  it.each([
    [0, "0:00"],
    [65.9, "1:05"],
    [3599, "59:59"],
    [3600, "1:00:00"],
    [7384, "2:03:04"],
    [Number.POSITIVE_INFINITY, "--:--"],
    [Number.NaN, "--:--"],
  ])("%s s is %s", (seconds, text) => {
    expect(formatPlaybackTime(seconds)).toBe(text);
  });
});

describe("fragment size", () => {
  it.each([
    [{ frag: { stats: { total: 10, loaded: 9 } }, payload: { byteLength: 8 } }, 10],
    [{ frag: { stats: { total: 0, loaded: 9 } } }, 9],
    [{ frag: {}, stats: { total: 7 } }, 7],
    [{ stats: { loaded: 6 } }, 6],
    [{ payload: { byteLength: 5 } }, 5],
    [{}, 0],
  ])("%o counts %i bytes", (info, bytes) => {
    expect(fragmentByteCount(info)).toBe(bytes);
  });
});

describe("hand-over to the external player", () => {
  const source = "http://h/live/u/p/1.ts";

  it("passes the original address and the player settings", () => {
    const args = nativePlayerArgs(
      source,
      "News",
      { ...DEFAULT_SETTINGS, mpvExtraArgs: "", userAgent: "" },
      "cover",
      undefined,
    );
    expect(args).toEqual({
      url: source,
      title: "News",
      preferredPlayer: "internal",
      hardwareAcceleration: true,
      bufferSize: 10,
      aspectRatio: "cover",
      mpvExtraArgs: "",
      volumeOnStart: 100,
      useStreamCaching: true,
      userAgent: "Wink/1.31.1",
    });
  });

  it("prefers the channel's own headers and titles untitled streams", () => {
    const args = nativePlayerArgs(source, "", DEFAULT_SETTINGS, "contain", {
      userAgent: "VLC/3",
      referer: "http://portal/",
    });
    expect(args).toMatchObject({ title: "Live Stream", userAgent: "VLC/3", referer: "http://portal/" });
    expect(
      nativePlayerArgs(source, "x", { ...DEFAULT_SETTINGS, userAgent: "Custom/1" }, "contain", {}),
    ).not.toHaveProperty("referer");
    expect(nativePlayerArgs(source, "x", { ...DEFAULT_SETTINGS, userAgent: "Custom/1" }, "contain", {}).userAgent).toBe(
      "Custom/1",
    );
  });
});

describe("resume and watch progress", () => {
  const entry = (progress: number): HistoryEntry =>
    ({ id: "h1", type: "movie", itemId: 55, progress, watchedAt: "2026-01-01T00:00:00.000Z" }) as HistoryEntry;

  it.each([
    [entry(31), 3600, 31],
    [entry(30), 3600, null],
    [entry(3500), 3600, null], // past 95 %: finished
    [entry(120), Number.NaN, 120], // length not known yet
    [undefined, 3600, null],
  ])("entry %o of a %s s item offers %s", (history, duration, offer) => {
    expect(resumeOffer(history, duration)).toBe(offer);
  });

  it.each([
    [42.4, 3600, 42],
    [0, 3600, null],
    [3500, 3600, 0], // finished: nothing left to resume
    [42, Number.POSITIVE_INFINITY, null], // live
  ])("position %s of %s records %s", (position, duration, recorded) => {
    expect(progressToRecord(position, duration)).toBe(recorded);
  });
});
