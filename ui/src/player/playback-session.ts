// Plays one source address in one video element: picks the path, runs the
// engine, falls back along the fixed chains, watches for stalls and measures.
// A new address gets a new session; dispose() leaves nothing running, and
// nothing an old session set going (engine events, timers, element events)
// acts once another session holds the element.
import { hlsEngineSettings } from "./engine-settings";
import type { HlsEngine, HlsErrorType, MpegtsEngine, PlaybackEngines } from "./engine-types";
import type { ChannelHttpOptions } from "./native-handover";
import { autoQualityTick, initialAutoQuality, QUALITY_CHECK_MS, type AutoQualityState } from "./auto-quality";
import { ERROR_REASONS, MESSAGES } from "./messages";
import { maskAddress } from "./mask-address";
import { elementReleased, isCurrent, resetMediaElement, takeElement, type ElementHolder } from "./media-element-owner";
import { resolvePlaybackAddress } from "./playback-address";
import { choosePlaybackPath, type PlaybackPath } from "./playback-path";
import { checkStall, INITIAL_STALL, STALL_CHECK_MS, type StallState } from "./stall-watch";
import { checkStartup, startupState, type StartupState } from "./startup-deadline";
import { checkStartupNudge, INITIAL_NUDGE, NUDGE_CHECK_MS, type NudgeState } from "./startup-nudge";
import {
  EMPTY_STATS,
  framesPerSecond,
  hlsStatsFields,
  mpegtsStatsFields,
  secondsBufferedAhead,
  type LevelInfo,
  type PlaybackStats,
} from "./statistics";
import { classifyStream } from "./stream-kind";
import { trackLabel, type TrackInfo } from "./track-names";
import { decideVideoError, VIDEO_RETRY_DELAY_MS } from "./video-errors";

const STATS_PERIOD_MS = 1000;
const MPEGTS_CHECK_MS = 5000;
const FIRST_LOAD_DELAY_MS = 300;
const WAITING_GRACE_MS = 2000;
const PLAY_TIME_LIMIT_MS = 8000;

export interface SessionState {
  path: PlaybackPath | null;
  loading: boolean;
  errorMessage: string | null;
  stuck: boolean;
  playing: boolean;
  qualityLevels: LevelInfo[];
  selectedLevel: number; // -1 = automatic
  autoQuality: boolean;
  subtitleTracks: string[];
  selectedSubtitle: number; // -1 = off
  audioTracks: string[];
  selectedAudio: number;
  stats: PlaybackStats;
}

export const INITIAL_SESSION_STATE: SessionState = {
  path: null,
  loading: true,
  errorMessage: null,
  stuck: false,
  playing: false,
  qualityLevels: [],
  selectedLevel: -1,
  autoQuality: true,
  subtitleTracks: [],
  selectedSubtitle: -1,
  audioTracks: [],
  selectedAudio: -1,
  stats: EMPTY_STATS,
};

export interface SessionOptions {
  source: string;
  autoplay: boolean;
  /** 0 to 1, applied once the stream is ready. */
  volume: number;
  userAgent: string;
  /** Inside the desktop shell: relay addresses and the core's HLS fetches. */
  inShell: boolean;
  relayAddressFor: ((address: string, http?: ChannelHttpOptions) => Promise<string>) | null;
  /** The channel's own request headers (M3U playlists), sent on every path but the video element's own. */
  channelHttp?: ChannelHttpOptions;
  engines: PlaybackEngines;
  onChange(state: SessionState): void;
  onError?(reason: string): void;
  now?: () => number;
}

/** play() never settles when the source never loads; give up waiting after a while. */
export function playWithin(video: HTMLMediaElement, ms: number): Promise<void> {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const attempt = Promise.resolve()
    .then(() => video.play())
    .catch((error) => console.warn("[Player] play() refused:", String(error)));
  const limit = new Promise<void>((resolve) => {
    timer = setTimeout(() => {
      console.warn("[Player] play() did not settle in time");
      resolve();
    }, ms);
  });
  return Promise.race([attempt, limit]).finally(() => clearTimeout(timer));
}

function decodedFrameCount(video: HTMLVideoElement): number {
  const quality = video.getVideoPlaybackQuality?.();
  if (quality) return quality.totalVideoFrames;
  return (video as unknown as { webkitDecodedFrameCount?: number }).webkitDecodedFrameCount ?? 0;
}

function droppedFrameCount(video: HTMLVideoElement): number {
  const quality = video.getVideoPlaybackQuality?.();
  if (quality) return quality.droppedVideoFrames;
  return (video as unknown as { webkitDroppedFrameCount?: number }).webkitDroppedFrameCount ?? 0;
}

function elementVideoCodec(video: HTMLVideoElement): string {
  const tracks = (video as unknown as { videoTracks?: ArrayLike<{ configuration?: { codec?: string } }> }).videoTracks;
  return tracks && tracks.length > 0 ? (tracks[0].configuration?.codec ?? "") : "";
}

export class PlaybackSession implements ElementHolder {
  private state: SessionState = { ...INITIAL_SESSION_STATE };
  private disposed = false;
  /** Which holder of the element this session is; -1 until it holds it. */
  private generation = -1;
  private claimedElement = false;
  private hls: HlsEngine | null = null;
  private mpegts: MpegtsEngine | null = null;
  private address = "";
  private retryCount = 0;
  private fragmentBytes = 0;
  private manifestParsed = false;
  /** The HLS engine was told to load again after a fatal network error, and nothing has loaded since. */
  private restartedWithoutProgress = false;
  private mpegtsWorking = false;
  private metadataSeen = false;
  private canPlaySeen = false;
  // Errors of the element before our own load (a detached engine emptying
  // the element) belong to no attempt of ours.
  private videoLoadIssued = false;
  private stall: StallState = INITIAL_STALL;
  private quality: AutoQualityState;
  private lastDecoded = 0;
  private lastStatsAt = 0;
  private timers = new Set<ReturnType<typeof setTimeout>>();
  private intervals = new Set<ReturnType<typeof setInterval>>();
  private mpegtsCheck: ReturnType<typeof setInterval> | null = null;
  private nudgeCheck: ReturnType<typeof setInterval> | null = null;
  private nudge: NudgeState = INITIAL_NUDGE;
  private startup: StartupState = startupState(0);
  private mpegtsMediaInfo = false;
  /** The user pressed play: a fallback path starts playing too. */
  private playRequested = false;
  private waitingTimer: ReturnType<typeof setTimeout> | null = null;
  private retryTimer: ReturnType<typeof setTimeout> | null = null;
  private readonly listeners: [string, EventListener][];
  private readonly now: () => number;

  constructor(
    private readonly video: HTMLVideoElement,
    private readonly options: SessionOptions,
  ) {
    this.now = options.now ?? (() => Date.now());
    this.quality = initialAutoQuality(this.now());
    const listeners: [string, () => void][] = [
      ["loadedmetadata", () => this.onLoadedMetadata()],
      ["canplay", () => this.onCanPlay()],
      ["playing", () => this.onPlaying()],
      ["play", () => this.update({ playing: true })],
      ["pause", () => this.update({ playing: false })],
      ["ended", () => this.update({ playing: false })],
      ["waiting", () => this.onWaiting()],
      ["error", () => this.onElementError()],
      ["stalled", () => console.info("[Player] Element stalled")],
      ["suspend", () => console.debug("[Player] Element suspended loading")],
    ];
    this.listeners = listeners.map(([name, run]) => [name, this.guard(run)]);
  }

  get snapshot(): SessionState {
    return this.state;
  }

  async start(): Promise<void> {
    this.emit();
    // The previous session lets go of the element before this one touches it.
    const taking = takeElement(this.video, this);
    this.claimedElement = true;
    const generation = await taking;
    if (this.disposed) return;
    this.generation = generation;
    for (const [name, listener] of this.listeners) this.video.addEventListener(name, listener);
    const { source, inShell } = this.options;
    if (!source.trim()) {
      // A channel with neither stream id nor address: nothing will ever load.
      console.warn("[Player] No stream address to play");
      this.fail(MESSAGES.noAddress, null);
      return;
    }
    const stream = classifyStream(source);
    const address = stream.isLocalFile
      ? source
      : await resolvePlaybackAddress(source, inShell ? this.options.relayAddressFor : null, this.options.channelHttp);
    if (!this.live()) return;
    this.address = address;
    const path = choosePlaybackPath(stream, this.options.engines.mpegtsSupported());
    console.info("[Player] Playing", maskAddress(source), "via", path);
    this.lastStatsAt = this.now();
    this.every(STATS_PERIOD_MS, () => this.measure());
    this.every(STALL_CHECK_MS, () => this.checkStall());
    this.every(QUALITY_CHECK_MS, () => this.adjustQuality());
    if (path === "hls") this.startHls(source);
    else if (path === "mpegts") this.startMpegts(address);
    else this.startVideo(address);
  }

  /**
   * Leaves the source: every timer and engine stops, the engines let go of
   * the element, then the element drops its connection. Runs once, before
   * the element's next session attaches anything.
   */
  dispose(): void {
    if (this.disposed) return;
    this.disposed = true;
    for (const [name, listener] of this.listeners) this.video.removeEventListener(name, listener);
    this.timers.forEach(clearTimeout);
    this.intervals.forEach(clearInterval);
    this.timers.clear();
    this.intervals.clear();
    this.clearMpegtsChecks();
    this.destroyHls();
    this.destroyMpegts();
    // A session that never started has no business with the element.
    if (!this.claimedElement) return;
    let hadSource = true;
    try {
      hadSource = resetMediaElement(this.video);
    } catch (error) {
      console.warn("[Player] Could not reset the video element:", String(error));
    }
    elementReleased(this.video, this, hadSource);
  }

  release(): void {
    this.dispose();
  }

  play(): Promise<void> {
    if (!this.live()) return Promise.resolve();
    this.playRequested = true;
    return this.startPlaying();
  }

  /**
   * The view asks for playback of the address already loaded (the user
   * picked the channel that was shown without playing): play once ready.
   */
  autoplayRequested(): void {
    if (this.disposed || this.shouldPlay) return;
    this.playRequested = true;
    if (this.live() && !this.state.loading && !this.state.errorMessage) void this.startPlaying();
  }

  private get shouldPlay(): boolean {
    return this.options.autoplay || this.playRequested;
  }

  private startPlaying(): Promise<void> {
    return playWithin(this.video, PLAY_TIME_LIMIT_MS);
  }

  selectLevel(index: number): void {
    this.hls?.setCurrentLevel(index);
    this.update({ selectedLevel: index, autoQuality: false });
  }

  selectAutomaticQuality(): void {
    this.hls?.setCurrentLevel(-1);
    this.update({ selectedLevel: -1, autoQuality: true });
  }

  selectAudioTrack(index: number): void {
    this.hls?.setAudioTrack(index);
    this.update({ selectedAudio: index });
  }

  selectSubtitle(index: number): void {
    if (this.hls) this.hls.setSubtitleTrack(index);
    else {
      const tracks = this.video.textTracks;
      for (let i = 0; i < (tracks?.length ?? 0); i++) tracks[i].mode = i === index ? "showing" : "hidden";
    }
    this.update({ selectedSubtitle: index });
  }

  // ---- HLS engine -------------------------------------------------------

  private startHls(source: string): void {
    const engines = this.options.engines;
    if (!engines.hlsSupported()) {
      console.warn("[Player] HLS engine not supported here; using the video element");
      this.startVideo(this.address);
      return;
    }
    const hls = engines.createHls(
      hlsEngineSettings(this.options.userAgent),
      this.options.inShell,
      {
        manifestParsed: this.guard((levels) => this.onManifestParsed(levels)),
        subtitleTracksUpdated: this.guard((tracks) => {
          if (tracks.length > 0) this.update({ subtitleTracks: tracks.map(trackLabel) });
        }),
        audioTracksUpdated: this.guard((tracks) => {
          if (tracks.length > 0)
            this.update({ audioTracks: tracks.map(trackLabel), selectedAudio: this.hls?.audioTrack() ?? 0 });
        }),
        fragmentLoaded: this.guard((bytes) => {
          this.fragmentBytes += bytes;
          this.restartedWithoutProgress = false;
        }),
        error: this.guard((type, details, fatal) => this.onHlsError(type, details, fatal)),
      },
      this.options.channelHttp,
    );
    this.hls = hls;
    this.update({ path: "hls" });
    hls.load(source, this.video);
  }

  private onManifestParsed(levels: LevelInfo[]): void {
    if (!this.hls) return;
    this.manifestParsed = true;
    const subtitles: TrackInfo[] = this.hls.subtitleTracks();
    const audio: TrackInfo[] = this.hls.audioTracks();
    this.update({
      loading: false,
      qualityLevels: levels.map(({ height, bitrate }) => ({ height, bitrate })),
      ...(subtitles.length > 0 ? { subtitleTracks: subtitles.map(trackLabel) } : {}),
      ...(audio.length > 0 ? { audioTracks: audio.map(trackLabel), selectedAudio: this.hls.audioTrack() } : {}),
    });
    this.video.volume = this.options.volume;
    if (this.shouldPlay) void this.startPlaying();
  }

  private onHlsError(type: HlsErrorType, details: string, fatal: boolean): void {
    if (!this.hls) return;
    if (!fatal) {
      console.debug("[Player] HLS error (recoverable):", type, details);
      return;
    }
    console.error("[Player] HLS fatal error:", type, details);
    if (type === "network") this.onHlsNetworkFailure();
    else if (type === "media") this.hls.recoverMediaError();
    else {
      this.destroyHls();
      this.fail(MESSAGES.hlsFailed, ERROR_REASONS.hls);
    }
  }

  /**
   * A fatal network error comes once the engine has used up its retries.
   * Loading starts again once per failure as long as something loads in
   * between; a manifest that never came, or a restart that loaded nothing,
   * ends in the error state rather than an endless spinner.
   */
  private onHlsNetworkFailure(): void {
    if (!this.hls) return;
    if (this.manifestParsed && !this.restartedWithoutProgress) {
      this.restartedWithoutProgress = true;
      this.hls.startLoad();
      return;
    }
    this.destroyHls();
    this.fail(MESSAGES.connectionFailed, ERROR_REASONS.network);
  }

  private destroyHls(): void {
    const hls = this.hls;
    this.hls = null;
    try {
      hls?.destroy();
    } catch (error) {
      console.warn("[Player] Error while destroying the HLS engine:", String(error));
    }
  }

  // ---- MPEG-TS engine ---------------------------------------------------

  private startMpegts(address: string): void {
    try {
      this.mpegts = this.options.engines.createMpegts(address, {
        error: this.guard((type, details) => this.onMpegtsError(type, details)),
        metadataArrived: this.guard(() => this.markMpegtsWorking()),
        mediaInfo: this.guard(() => {
          this.mpegtsMediaInfo = true;
        }),
      });
      this.update({ path: "mpegts" });
      this.mpegts.attachAndLoad(this.video);
    } catch (error) {
      console.warn("[Player] MPEG-TS engine failed to start; using the video element:", String(error));
      this.destroyMpegts();
      this.startVideo(address);
      return;
    }
    this.mpegtsCheck = setInterval(
      this.guard(() => {
        if ((this.mpegts?.statistics().decodedFrames ?? 0) > 0) this.markMpegtsWorking();
      }),
      MPEGTS_CHECK_MS,
    );
    this.nudge = INITIAL_NUDGE;
    this.startup = startupState(this.now());
    this.nudgeCheck = setInterval(
      this.guard(() => {
        this.nudgeStartup();
        this.checkStartupDeadline();
      }),
      NUDGE_CHECK_MS,
    );
  }

  private checkStartupDeadline(): void {
    if (this.mpegtsWorking || !this.mpegts) return;
    const buffered = this.video.buffered;
    const result = checkStartup(this.startup, {
      now: this.now(),
      readyState: this.video.readyState ?? 0,
      bufferedEnd: buffered && buffered.length > 0 ? buffered.end(buffered.length - 1) : 0,
      mediaInfo: this.mpegtsMediaInfo,
    });
    this.startup = result.state;
    if (!result.giveUp) return;
    if ((this.mpegts.statistics().decodedFrames ?? 0) > 0) {
      this.markMpegtsWorking();
      return;
    }
    console.warn("[Player] The MPEG-TS engine decoded no frame and stopped making progress; using the video element");
    this.fallBackFromMpegts();
  }

  private nudgeStartup(): void {
    const buffered = this.video.buffered;
    const result = checkStartupNudge(this.nudge, {
      readyState: this.video.readyState,
      buffered: buffered && buffered.length > 0 ? { start: buffered.start(0), end: buffered.end(0) } : null,
    });
    this.nudge = result.state;
    if (result.seekTo === null) return;
    console.warn("[Player] MPEG-TS start sits on buffered data without a frame; seeking to", result.seekTo);
    this.video.currentTime = result.seekTo;
  }

  private markMpegtsWorking(): void {
    if (!this.live() || this.mpegtsWorking || !this.mpegts) return;
    this.mpegtsWorking = true;
    this.clearMpegtsChecks();
    this.update({ loading: false });
    this.video.volume = this.options.volume;
    if (this.shouldPlay) void this.startPlaying();
  }

  private onMpegtsError(type: string, details: string): void {
    if (!this.mpegts) return;
    if (this.mpegtsWorking) {
      console.warn("[Player] MPEG-TS error while playing:", type, details);
      return;
    }
    console.warn("[Player] MPEG-TS error before playback; using the video element:", type, details);
    this.fallBackFromMpegts();
  }

  private fallBackFromMpegts(): void {
    this.clearMpegtsChecks();
    this.destroyMpegts();
    this.startVideo(this.address);
  }

  private clearMpegtsChecks(): void {
    if (this.mpegtsCheck) clearInterval(this.mpegtsCheck);
    if (this.nudgeCheck) clearInterval(this.nudgeCheck);
    this.mpegtsCheck = null;
    this.nudgeCheck = null;
  }

  private destroyMpegts(): void {
    const engine = this.mpegts;
    this.mpegts = null;
    try {
      engine?.destroy();
    } catch (error) {
      console.warn("[Player] Error while destroying the MPEG-TS engine:", String(error));
    }
  }

  // ---- video element ----------------------------------------------------

  private startVideo(address: string): void {
    if (!this.live()) return;
    this.update({ path: "video" });
    this.metadataSeen = false;
    this.canPlaySeen = false;
    this.videoLoadIssued = false;
    this.later(FIRST_LOAD_DELAY_MS, () => {
      this.videoLoadIssued = true;
      this.video.src = address;
      this.video.load();
    });
  }

  private onLoadedMetadata(): void {
    if (this.state.path !== "video" || this.metadataSeen) return;
    this.metadataSeen = true;
    const tracks = this.video.textTracks;
    if (tracks && tracks.length > 0) {
      const list = Array.from({ length: tracks.length }, (_, i) => tracks[i]);
      this.update({
        subtitleTracks: list.map((t, i) => trackLabel({ label: t.label, language: t.language }, i)),
        selectedSubtitle: list.findIndex((t) => t.mode === "showing"),
      });
    }
    this.video.volume = this.options.volume;
    this.update({ loading: false });
    if (this.shouldPlay) void this.startPlaying();
  }

  private onCanPlay(): void {
    this.retryCount = 0;
    this.clearWaiting();
    this.update({ loading: false });
    if (this.state.path === "mpegts") this.markMpegtsWorking();
    if (this.state.path === "video" && !this.canPlaySeen) {
      this.canPlaySeen = true;
      if (this.shouldPlay) void this.startPlaying();
    }
  }

  private onPlaying(): void {
    this.retryCount = 0;
    this.clearWaiting();
    this.update({ playing: true, loading: false });
  }

  private onWaiting(): void {
    this.clearWaiting();
    this.waitingTimer = this.later(WAITING_GRACE_MS, () => {
      this.waitingTimer = null;
      this.update({ loading: true });
    });
  }

  private clearWaiting(): void {
    if (this.waitingTimer) this.cancel(this.waitingTimer);
    this.waitingTimer = null;
  }

  private onElementError(): void {
    if (this.state.path !== "video" || !this.videoLoadIssued || !this.live()) return;
    const code = this.video.error?.code;
    const decision = decideVideoError(code, this.retryCount);
    console.warn("[Player] Video element error", code, this.video.error?.message ?? "");
    if (decision.action === "retry") {
      this.retryCount += 1;
      if (this.retryTimer) this.cancel(this.retryTimer);
      this.retryTimer = this.later(VIDEO_RETRY_DELAY_MS, () => {
        this.retryTimer = null;
        this.video.load();
        void this.startPlaying();
      });
    } else if (decision.action === "fail") {
      this.fail(decision.message, decision.reason);
    }
  }

  // ---- watches ----------------------------------------------------------

  private checkStall(): void {
    const playing = !this.video.paused && !this.video.ended;
    const result = checkStall(this.stall, this.video.currentTime, playing);
    this.stall = result.state;
    if (result.stuck && !this.state.stuck) {
      console.warn("[Player] Position frozen for 15 s");
      this.update({ stuck: true });
    }
  }

  private adjustQuality(): void {
    const hls = this.hls;
    if (!hls || !this.state.autoQuality) return;
    const result = autoQualityTick(this.quality, {
      now: this.now(),
      totalBytes: this.fragmentBytes,
      levels: hls.levels(),
      selectedLevel: this.state.selectedLevel,
    });
    this.quality = result.state;
    if (result.switchTo !== null) {
      hls.setNextLevel(result.switchTo);
      this.update({ selectedLevel: result.switchTo });
    }
  }

  private measure(): void {
    const video = this.video;
    const now = this.now();
    const elapsed = (now - this.lastStatsAt) / 1000;
    this.lastStatsAt = now;
    const decoded = decodedFrameCount(video);
    const stats: PlaybackStats = {
      ...this.state.stats,
      resolution: video.videoWidth && video.videoHeight ? `${video.videoWidth}x${video.videoHeight}` : "",
      droppedFrames: droppedFrameCount(video),
      buffer: secondsBufferedAhead(video.buffered ?? { length: 0, end: () => 0 }, video.currentTime),
    };
    let engineFps: number | undefined;
    if (this.hls) {
      const levels = this.hls.levels();
      const level = levels[this.hls.currentLevel()];
      Object.assign(stats, hlsStatsFields(this.hls.bandwidthEstimate(), this.fragmentBytes, level));
      engineFps = level?.frameRate;
    } else if (this.mpegts) {
      const info = this.mpegts.statistics();
      Object.assign(stats, mpegtsStatsFields(info.speed, video.currentTime, info.droppedFrames));
      engineFps = info.fps;
    }
    stats.fps = framesPerSecond(this.lastDecoded, decoded, elapsed, engineFps);
    this.lastDecoded = decoded;
    if (!stats.videoCodec) stats.videoCodec = elementVideoCodec(video);
    this.update({ stats });
  }

  // ---- plumbing ---------------------------------------------------------

  /** The error state; the view hears of it when there is a reason to give. */
  private fail(message: string, reason: string | null): void {
    this.update({ errorMessage: message, stuck: true, loading: false });
    if (reason) this.options.onError?.(reason);
  }

  /** True while this session holds its element and has not been disposed. */
  private live(): boolean {
    return !this.disposed && this.generation >= 0 && isCurrent(this.video, this.generation);
  }

  /** A callback that does nothing once the session no longer holds its element. */
  private guard<A extends unknown[]>(run: (...args: A) => void): (...args: A) => void {
    return (...args) => {
      if (this.live()) run(...args);
    };
  }

  private update(changes: Partial<SessionState>): void {
    if (!this.live()) return;
    this.state = { ...this.state, ...changes };
    this.emit();
  }

  private emit(): void {
    this.options.onChange(this.state);
  }

  private later(ms: number, run: () => void): ReturnType<typeof setTimeout> {
    const timer = setTimeout(() => {
      this.timers.delete(timer);
      if (this.live()) run();
    }, ms);
    this.timers.add(timer);
    return timer;
  }

  private cancel(timer: ReturnType<typeof setTimeout>): void {
    clearTimeout(timer);
    this.timers.delete(timer);
  }

  private every(ms: number, run: () => void): void {
    this.intervals.add(setInterval(this.guard(run), ms));
  }
}
