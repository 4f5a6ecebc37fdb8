import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { PlaybackSession, type SessionOptions, type SessionState } from "./playback-session";
import { stopMediaElement } from "./media-element-owner";
import { fakeEngines, scriptedVideo, type ScriptedVideo } from "./test-engines";

const RELAY = "http://127.0.0.1:5000/stream?url=";
const relayAddressFor = vi.fn(async (address: string) => RELAY + encodeURIComponent(address));

function startSession(source: string, extra: Partial<SessionOptions> & { video?: ScriptedVideo } = {}) {
  const { video = scriptedVideo(), ...options } = extra;
  const states: SessionState[] = [];
  const onError = vi.fn();
  const session = new PlaybackSession(video, {
    source,
    autoplay: true,
    volume: 0.4,
    userAgent: "",
    inShell: true,
    relayAddressFor,
    engines: extra.engines ?? fakeEngines().engines,
    onChange: (state) => states.push(state),
    onError,
    ...options,
  });
  const started = session.start();
  const last = () => states[states.length - 1];
  return { video, session, started, last, onError };
}

async function flush() {
  await vi.advanceTimersByTimeAsync(0);
}

describe("playback session", () => {
  beforeEach(() => {
    vi.useFakeTimers();
    relayAddressFor.mockClear();
    vi.spyOn(console, "info").mockImplementation(() => {});
    vi.spyOn(console, "warn").mockImplementation(() => {});
    vi.spyOn(console, "error").mockImplementation(() => {});
    vi.spyOn(console, "debug").mockImplementation(() => {});
  });
  afterEach(() => {
    vi.useRealTimers();
    vi.restoreAllMocks();
  });

  it("plays an Xtream .ts channel through the MPEG-TS engine with the relay address", async () => {
    const { engines, created } = fakeEngines();
    const { last, video } = startSession("http://h/live/u/p/7.ts", { engines });
    await flush();
    expect(created.mpegts).toHaveLength(1);
    expect(created.mpegts[0].address).toBe(RELAY + encodeURIComponent("http://h/live/u/p/7.ts"));
    expect(last()).toMatchObject({ path: "mpegts", loading: true });
    video.dispatchEvent(new Event("canplay"));
    expect(last().loading).toBe(false);
    await flush();
    expect(video.play).toHaveBeenCalled();
  });

  it("plays the same channel as .m3u8 through the HLS engine with the original address", async () => {
    const { engines, created } = fakeEngines();
    const { last, video } = startSession("http://h/live/u/p/7.m3u8", { engines });
    await flush();
    const hls = created.hls[0];
    expect(hls.loaded).toBe("http://h/live/u/p/7.m3u8");
    expect(hls.throughCore).toBe(true);
    expect(hls.settings).toMatchObject({ maxBufferLength: 30, fragLoadPolicy: { default: { maxLoadTimeMs: 20000 } } });
    hls.events.manifestParsed([
      { height: 720, bitrate: 2_000_000 },
      { height: 1080, bitrate: 5_000_000 },
    ]);
    expect(last()).toMatchObject({
      loading: false,
      qualityLevels: [
        { height: 720, bitrate: 2_000_000 },
        { height: 1080, bitrate: 5_000_000 },
      ],
      audioTracks: ["English", "de"],
    });
    expect(video.volume).toBe(0.4);
    await flush();
    expect(video.play).toHaveBeenCalled();
  });

  it("nudges an HLS start whose clock never starts on buffered data, and leaves a moving one alone", async () => {
    const { engines, created } = fakeEngines();
    const { video } = startSession("http://h/live/u/p/7.m3u8", { engines });
    Object.defineProperty(video, "readyState", { get: () => 4 });
    Object.defineProperty(video, "buffered", { get: () => ({ length: 1, start: () => 0.02, end: () => 30 }) });
    await flush();
    created.hls[0].events.manifestParsed([]);
    await flush();
    video.setPosition(0.24);
    await vi.advanceTimersByTimeAsync(3000);
    expect(video.currentTime).toBeCloseTo(0.44);
    // Once it plays, the watch stays quiet.
    for (let t = 1; t <= 10; t++) {
      video.setPosition(0.44 + t);
      await vi.advanceTimersByTimeAsync(1000);
    }
    expect(video.currentTime).toBeCloseTo(10.44);
  });

  it("recovers fatal HLS network and media errors quietly and gives up on others", async () => {
    const { engines, created } = fakeEngines();
    const { last, onError } = startSession("http://cdn/x/master.m3u8", { engines });
    await flush();
    const hls = created.hls[0];
    hls.events.manifestParsed([]);
    hls.events.fragmentLoaded(1000);
    hls.events.error("network", "fragLoadError", true);
    hls.events.error("media", "bufferStalledError", true);
    hls.events.error("other", "internalException", false);
    expect(hls.startLoad).toHaveBeenCalledTimes(1);
    expect(hls.recoverMediaError).toHaveBeenCalledTimes(1);
    expect(last().errorMessage).toBeNull();
    hls.events.error("other", "internalException", true);
    expect(hls.destroyed).toBe(true);
    expect(last()).toMatchObject({
      errorMessage: "Stream playback failed. Please try native player.",
      stuck: true,
      loading: false,
    });
    expect(onError).toHaveBeenCalledWith("HLS playback failed");
  });

  it("shows the network error once the engine's retries are used up, instead of loading forever", async () => {
    const { engines, created } = fakeEngines();
    const manifestMissing = startSession("http://cdn/x/master.m3u8", { engines });
    await flush();
    // The engine retries the manifest itself; a fatal error means it gave up.
    created.hls[0].events.error("network", "manifestLoadError", true);
    expect(created.hls[0].startLoad).not.toHaveBeenCalled();
    expect(created.hls[0].destroyed).toBe(true);
    expect(manifestMissing.last()).toMatchObject({
      errorMessage: "Connection failed after multiple attempts.",
      loading: false,
    });
    expect(manifestMissing.onError).toHaveBeenCalledWith("Stream unavailable - network error");

    const dropping = startSession("http://cdn/y/master.m3u8", { engines });
    await flush();
    const hls = created.hls[1];
    hls.events.manifestParsed([]);
    hls.events.error("network", "fragLoadError", true);
    hls.events.fragmentLoaded(1000); // the restart got going
    hls.events.error("network", "fragLoadError", true);
    expect(hls.startLoad).toHaveBeenCalledTimes(2);
    expect(dropping.last().errorMessage).toBeNull();
    hls.events.error("network", "levelLoadError", true); // the restart loaded nothing
    expect(hls.startLoad).toHaveBeenCalledTimes(2);
    expect(dropping.last()).toMatchObject({
      errorMessage: "Connection failed after multiple attempts.",
      loading: false,
    });
  });

  it("plays the playback address in the video element when the HLS engine is not supported", async () => {
    const { engines, created } = fakeEngines({ hls: false });
    const { video, last } = startSession("http://h/live/u/p/7.m3u8", { engines });
    await flush();
    expect(created.hls).toHaveLength(0);
    expect(last().path).toBe("video");
    await vi.advanceTimersByTimeAsync(300);
    expect(video.getAttribute("src")).toBe(RELAY + encodeURIComponent("http://h/live/u/p/7.m3u8"));
    expect(video.load).toHaveBeenCalled();
  });

  it("shows an error, not a spinner, when there is no address to play", async () => {
    const { engines, created } = fakeEngines();
    const { last, onError } = startSession("", { engines });
    await flush();
    expect(last()).toMatchObject({ loading: false, errorMessage: "No stream address to play.", path: null });
    expect(created.hls.length + created.mpegts.length).toBe(0);
    expect(onError).not.toHaveBeenCalled();
  });

  it("falls back to the video element when no frame is decoded within 10 seconds", async () => {
    const { engines, created } = fakeEngines();
    const { video, last } = startSession("http://h/live/u/p/7.ts", { engines });
    await flush();
    await vi.advanceTimersByTimeAsync(9_999);
    expect(created.mpegts[0].destroyed).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(created.mpegts[0].destroyed).toBe(true);
    expect(last().path).toBe("video");
    await vi.advanceTimersByTimeAsync(300);
    expect(video.getAttribute("src")).toBe(RELAY + encodeURIComponent("http://h/live/u/p/7.ts"));
    expect(video.load).toHaveBeenCalled();
  });

  it("keeps waiting for a slow MPEG-TS start that is still making progress", async () => {
    const { engines, created } = fakeEngines();
    const { video, last } = startSession("http://h/live/u/p/7.ts", { engines });
    let readyState = 0;
    let bufferedEnd = 0;
    Object.defineProperty(video, "readyState", { get: () => readyState });
    Object.defineProperty(video, "buffered", {
      get: () => (bufferedEnd ? { length: 1, start: () => 0, end: () => bufferedEnd } : { length: 0 }),
    });
    await flush();
    await vi.advanceTimersByTimeAsync(7000);
    created.mpegts[0].events.mediaInfo?.();
    await vi.advanceTimersByTimeAsync(7000);
    readyState = 1;
    bufferedEnd = 0.3;
    await vi.advanceTimersByTimeAsync(9000);
    expect(created.mpegts[0].destroyed).toBe(false);
    expect(last().path).toBe("mpegts");
    video.dispatchEvent(new Event("canplay"));
    await vi.advanceTimersByTimeAsync(30_000);
    expect(created.mpegts[0].destroyed).toBe(false);
    expect(last()).toMatchObject({ path: "mpegts", loading: false });
  });

  it("counts decoded frames seen by the 5-second check as working", async () => {
    const { engines, created } = fakeEngines();
    const { last } = startSession("http://h/live/u/p/7.ts", { engines });
    await flush();
    created.mpegts[0].stats = { decodedFrames: 12 };
    await vi.advanceTimersByTimeAsync(5000);
    expect(last().loading).toBe(false);
    await vi.advanceTimersByTimeAsync(20_000);
    expect(created.mpegts[0].destroyed).toBe(false);
  });

  it("falls back on an MPEG-TS error before playback, but not after its metadata", async () => {
    const early = fakeEngines();
    const first = startSession("http://h/live/u/p/7.ts", { engines: early.engines });
    await flush();
    early.created.mpegts[0].events.error("NetworkError", "HttpStatusCodeInvalid");
    expect(early.created.mpegts[0].destroyed).toBe(true);
    expect(first.last().path).toBe("video");

    const late = fakeEngines();
    const second = startSession("http://h/live/u/p/7.ts", { engines: late.engines });
    await flush();
    late.created.mpegts[0].events.metadataArrived();
    late.created.mpegts[0].events.error("MediaError", "MediaMSEError");
    expect(late.created.mpegts[0].destroyed).toBe(false);
    expect(second.last().path).toBe("mpegts");
  });

  it("uses the video element when the MPEG-TS engine cannot be created", async () => {
    const { engines } = fakeEngines({ mpegtsThrows: true });
    const { last } = startSession("http://h/live/u/p/7.ts", { engines });
    await flush();
    expect(last().path).toBe("video");
  });

  it("retries a decode error twice, 1000 ms apart, then asks for the native player", async () => {
    const { video, last, onError } = startSession("http://h/movie/u/p/55.mkv");
    await flush();
    await vi.advanceTimersByTimeAsync(300);
    expect(video.load).toHaveBeenCalledTimes(1);
    video.failWith(3);
    await vi.advanceTimersByTimeAsync(999);
    expect(video.load).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(video.load).toHaveBeenCalledTimes(2);
    video.failWith(3);
    await vi.advanceTimersByTimeAsync(1000);
    expect(video.load).toHaveBeenCalledTimes(3);
    video.failWith(3);
    expect(last()).toMatchObject({
      errorMessage: 'This stream requires a native player. Click "Open in Native Player" below.',
      stuck: true,
    });
    expect(onError).toHaveBeenCalledWith("Unsupported video codec");
  });

  it("retries an element start that makes no progress for 10 seconds, then reports a connection failure", async () => {
    const { video, last, onError } = startSession("http://cdn/clip.mp4");
    await flush();
    await vi.advanceTimersByTimeAsync(300);
    expect(video.load).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(10_000);
    expect(last().errorMessage).toBeNull();
    await vi.advanceTimersByTimeAsync(1000);
    expect(video.load).toHaveBeenCalledTimes(2);
    // Each retry has its own ten seconds.
    await vi.advanceTimersByTimeAsync(11_000);
    expect(video.load).toHaveBeenCalledTimes(3);
    await vi.advanceTimersByTimeAsync(10_000);
    expect(last()).toMatchObject({ errorMessage: "Connection failed after multiple attempts." });
    expect(onError).toHaveBeenCalledWith("Stream unavailable - network error");
  });

  it("keeps waiting for an element start that moves, and stops watching once it has the metadata", async () => {
    const { video, last } = startSession("http://cdn/clip.mp4");
    let readyState = 0;
    Object.defineProperty(video, "readyState", { get: () => readyState });
    await flush();
    await vi.advanceTimersByTimeAsync(300 + 9000);
    readyState = 1;
    await vi.advanceTimersByTimeAsync(9000);
    expect(video.load).toHaveBeenCalledTimes(1);
    video.dispatchEvent(new Event("loadedmetadata"));
    await vi.advanceTimersByTimeAsync(60_000);
    expect(video.load).toHaveBeenCalledTimes(1);
    expect(last().errorMessage).toBeNull();
  });

  it("starts the retry count again once the element can play", async () => {
    const { video, last } = startSession("http://cdn/clip.mp4");
    await flush();
    await vi.advanceTimersByTimeAsync(300);
    for (let round = 0; round < 3; round++) {
      video.failWith(2);
      await vi.advanceTimersByTimeAsync(1000);
      video.dispatchEvent(new Event("canplay"));
    }
    expect(last().errorMessage).toBeNull();
  });

  it("shows the trouble state after three frozen checks while playing", async () => {
    const { video, last } = startSession("http://cdn/clip.mp4");
    await flush();
    video.setPaused(false);
    video.setPosition(10);
    await vi.advanceTimersByTimeAsync(5000 * 3);
    expect(last().stuck).toBe(false); // first check only sets the reference
    await vi.advanceTimersByTimeAsync(5000);
    expect(last().stuck).toBe(true);
  });

  it("shows the loading indicator only when waiting lasts 2 seconds", async () => {
    const { video, last } = startSession("http://cdn/clip.mp4");
    await flush();
    video.dispatchEvent(new Event("canplay"));
    video.dispatchEvent(new Event("waiting"));
    await vi.advanceTimersByTimeAsync(1500);
    video.dispatchEvent(new Event("playing"));
    await vi.advanceTimersByTimeAsync(1000);
    expect(last().loading).toBe(false);
    video.dispatchEvent(new Event("waiting"));
    await vi.advanceTimersByTimeAsync(2000);
    expect(last().loading).toBe(true);
  });

  it("switches HLS quality automatically from measured bandwidth, and stops when a level is fixed", async () => {
    const { engines, created } = fakeEngines();
    let clock = 0;
    const { session, last } = startSession("http://cdn/master.m3u8", { engines, now: () => clock });
    await flush();
    const hls = created.hls[0];
    hls.levelList = [
      { height: 360, bitrate: 800_000 },
      { height: 1080, bitrate: 5_000_000 },
    ];
    hls.events.manifestParsed(hls.levelList);
    for (let second = 1; second <= 40; second++) {
      clock = second * 1000;
      hls.events.fragmentLoaded(250_000); // 2 Mbit/s
      await vi.advanceTimersByTimeAsync(1000);
    }
    expect(hls.next).toBe(0);
    expect(last()).toMatchObject({ selectedLevel: 0, autoQuality: true });
    session.selectLevel(1);
    expect(last()).toMatchObject({ selectedLevel: 1, autoQuality: false });
    hls.next = null;
    await vi.advanceTimersByTimeAsync(60_000);
    expect(hls.next).toBeNull();
  });

  it("starts an HLS stream at the level of the default quality, and leaves the start alone on auto", async () => {
    for (const [startQuality, level] of [
      ["720p", 1],
      ["auto", null],
    ] as const) {
      const { engines, created } = fakeEngines();
      startSession("http://cdn/master.m3u8", { engines, startQuality });
      await flush();
      const hls = created.hls[0];
      hls.levelList = [
        { height: 360, bitrate: 800_000 },
        { height: 720, bitrate: 2_500_000 },
        { height: 1080, bitrate: 5_000_000 },
      ];
      hls.current = -1;
      hls.events.manifestParsed(hls.levelList);
      expect(hls.current).toBe(level ?? -1);
    }
  });

  it("measures HLS statistics every second", async () => {
    const { engines, created } = fakeEngines();
    const { last } = startSession("http://cdn/master.m3u8", { engines });
    await flush();
    const hls = created.hls[0];
    hls.levelList = [{ height: 720, bitrate: 2_000_000, videoCodec: "avc1.64001f", audioCodec: "mp4a.40.2" }];
    hls.current = 0;
    hls.events.fragmentLoaded(1000);
    await vi.advanceTimersByTimeAsync(1000);
    expect(last().stats).toMatchObject({
      bandwidth: 4_000_000,
      bytesRead: 1000,
      videoBitrate: 2_000_000,
      audioBitrate: 192_000,
      videoCodec: "avc1.64001f",
    });
  });

  it("tears everything down when the source goes away", async () => {
    const { engines, created } = fakeEngines();
    const { session, video, last } = startSession("http://h/live/u/p/7.ts", { engines });
    await flush();
    const before = last();
    session.dispose();
    expect(created.mpegts[0].destroyed).toBe(true);
    expect(video.pause).toHaveBeenCalled();
    expect(video.hasAttribute("src")).toBe(false);
    expect(video.load).toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(60_000);
    expect(vi.getTimerCount()).toBe(0);
    expect(last()).toBe(before);
  });

  it("does not start anything when disposed while the relay address is pending", async () => {
    const { engines, created } = fakeEngines();
    const { session } = startSession("http://h/live/u/p/7.ts", { engines });
    session.dispose();
    await flush();
    expect(created.mpegts).toHaveLength(0);
    expect(vi.getTimerCount()).toBe(0);
  });

  describe("switching channels on one element", () => {
    const A = "http://h/live/u/p/1.ts";
    const B = "http://h/live/u/p/2.ts";
    const relayed = (address: string) => RELAY + encodeURIComponent(address);

    it.each([
      ["the view stops every player first", (video: HTMLVideoElement) => stopMediaElement(video)],
      ["the next session simply starts", () => {}],
    ])("lets go of the element before the next session attaches, and stays on MPEG-TS (%s)", async (_, beforeNext) => {
      const log: string[] = [];
      const { engines, created } = fakeEngines({ mpegtsFailsWhenEmptied: true, log });
      const video = scriptedVideo();
      video.addEventListener("emptied", () => log.push("emptied"));
      const first = startSession(A, { engines, video });
      await flush();
      beforeNext(video);
      const second = startSession(B, { engines, video });
      await flush();
      expect(log).toEqual([`attach ${relayed(A)}`, `destroy ${relayed(A)}`, "emptied", `attach ${relayed(B)}`]);
      // The engine saw no source vanish under it, so nothing fell back.
      expect(first.last().path).toBe("mpegts");
      expect(second.last().path).toBe("mpegts");
      expect(created.mpegts[1].destroyed).toBe(false);
    });

    it("ignores everything the previous session's engine and element still report", async () => {
      const { engines, created } = fakeEngines();
      const video = scriptedVideo();
      const first = startSession(A, { engines, video, autoplay: false });
      await flush();
      const old = created.mpegts[0];
      const second = startSession(B, { engines, video, autoplay: false });
      await flush();
      const firstStates = first.last();
      const secondStates = second.last();
      old.stats = { decodedFrames: 0 };
      old.events.error("NetworkError", "Exception");
      old.events.metadataArrived();
      await vi.advanceTimersByTimeAsync(300);
      expect(first.last()).toBe(firstStates);
      expect(second.last()).toBe(secondStates);
      expect(video.getAttribute("src")).toBe(`blob:${relayed(B)}`);
      expect(video.play).not.toHaveBeenCalled();
      // The new session still has its own 10 s deadline, and only that one.
      created.mpegts[1].stats = { decodedFrames: 25 };
      await vi.advanceTimersByTimeAsync(10_000);
      expect(created.mpegts).toHaveLength(2);
      expect(second.last().path).toBe("mpegts");
    });
  });

  it("plays once the fallback is ready when the user pressed Play during the MPEG-TS attempt", async () => {
    const { session, video, last } = startSession("http://h/live/u/p/7.ts", { autoplay: false });
    await flush();
    void session.play();
    await flush();
    vi.mocked(video.play).mockClear();
    await vi.advanceTimersByTimeAsync(10_300);
    expect(last().path).toBe("video");
    video.dispatchEvent(new Event("loadedmetadata"));
    await flush();
    expect(video.play).toHaveBeenCalled();
  });

  it.each([
    ["after the stream is ready", true],
    ["before the stream is ready", false],
  ])("plays what is loaded when autoplay is asked for later (%s)", async (_, readyFirst) => {
    const { session, video } = startSession("http://h/live/u/p/7.ts", { autoplay: false });
    await flush();
    if (readyFirst) video.dispatchEvent(new Event("canplay"));
    session.autoplayRequested();
    if (!readyFirst) {
      await flush();
      expect(video.play).not.toHaveBeenCalled();
      video.dispatchEvent(new Event("canplay"));
    }
    await flush();
    expect(video.play).toHaveBeenCalledTimes(1);
  });

  it("nudges an MPEG-TS start that sits on buffered data without a frame", async () => {
    const { video } = startSession("http://h/live/u/p/7.ts");
    Object.defineProperty(video, "readyState", { get: () => 1 });
    Object.defineProperty(video, "buffered", { get: () => ({ length: 1, start: () => 0.021, end: () => 12 }) });
    await flush();
    await vi.advanceTimersByTimeAsync(1000);
    expect(video.currentTime).toBe(0);
    await vi.advanceTimersByTimeAsync(1000);
    expect(video.currentTime).toBeCloseTo(0.221);
  });

  it("plays the unproxied address outside the shell", async () => {
    const { engines, created } = fakeEngines();
    startSession("http://h/live/u/p/7.ts", { engines, inShell: false });
    await flush();
    expect(relayAddressFor).not.toHaveBeenCalled();
    expect(created.mpegts[0].address).toBe("http://h/live/u/p/7.ts");
  });

  it("keeps each of four players on its own 1 s, 5 s and 10 s periods", async () => {
    const { engines, created } = fakeEngines();
    const sessions = ["a.m3u8", "b.m3u8", "c.ts", "d.mp4"].map((name) =>
      startSession(`http://cdn/${name}`, { engines }),
    );
    await flush();
    const levels = [
      { height: 360, bitrate: 800_000 },
      { height: 1080, bitrate: 5_000_000 },
    ];
    for (const hls of created.hls) {
      hls.levelList = levels;
      hls.events.manifestParsed(levels);
    }
    // Every element plays with its position frozen, and shows its picture size half a second in.
    for (const { video } of sessions) {
      video.setPaused(false);
      video.setPosition(10);
    }
    await vi.advanceTimersByTimeAsync(500);
    for (const { video } of sessions) {
      Object.defineProperty(video, "videoWidth", { value: 1280 });
      Object.defineProperty(video, "videoHeight", { value: 720 });
    }
    const resolutions = () => sessions.map(({ last }) => last().stats.resolution);
    const stuck = () => sessions.map(({ last }) => last().stuck);
    const chosen = () => created.hls.map((hls) => hls.next);
    // Each HLS engine receives 2 Mbit/s: the 360p level fits.
    const receive = async (ms: number) => {
      for (let at = 0; at < ms; at += 500) {
        created.hls.forEach((hls) => hls.events.fragmentLoaded(125_000));
        await vi.advanceTimersByTimeAsync(500);
      }
    };

    // Statistics each second.
    await vi.advanceTimersByTimeAsync(499);
    expect(resolutions()).toEqual(["", "", "", ""]);
    await vi.advanceTimersByTimeAsync(1);
    expect(resolutions()).toEqual(Array(4).fill("1280x720"));
    // The fourth 5-second check finds the position frozen for 15 s.
    await receive(18_500);
    expect(stuck()).toEqual([false, false, false, false]);
    await receive(500);
    expect(stuck()).toEqual([true, true, true, true]);
    // A level from three 10-second samples of the bandwidth: at 30 s.
    await receive(9500);
    expect(chosen()).toEqual([null, null]);
    await receive(500);
    expect(chosen()).toEqual([0, 0]);

    sessions.forEach(({ session }) => session.dispose());
    await flush(); // the elements report themselves empty
    expect(vi.getTimerCount()).toBe(0);
  });
});
