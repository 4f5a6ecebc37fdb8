// Plays one source address in one video element: picks the path, hands it to
// that path's controller (hls-path, mpegts-path, element-path), falls back
// along the fixed chains, watches for stalls and measures.
// A new address gets a new session; dispose() leaves nothing running, and
// nothing an old session set going (engine events, timers, element events)
// acts once another session holds the element.
import type { PlaybackEngines } from "./engine-types";
import type { ChannelHttpOptions } from "./native-handover";
import { QUALITY_CHECK_MS } from "./auto-quality";
import { ElementPath } from "./element-path";
import { HlsPath } from "./hls-path";
import { MESSAGES } from "./messages";
import { maskAddress } from "./mask-address";
import { elementReleased, isCurrent, resetMediaElement, takeElement, type ElementHolder } from "./media-element-owner";
import { MpegtsPath } from "./mpegts-path";
import type { PathContext } from "./path-context";
import { resolvePlaybackAddress } from "./playback-address";
import { choosePlaybackPath, type PlaybackPath } from "./playback-path";
import { SessionTimers, type TimerHandle } from "./session-timers";
import { checkStall, INITIAL_STALL, STALL_CHECK_MS, type StallState } from "./stall-watch";
import { EMPTY_STATS, framesPerSecond, secondsBufferedAhead, type LevelInfo, type PlaybackStats } from "./statistics";
import { classifyStream } from "./stream-kind";

const STATS_PERIOD_MS = 1000;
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
  /** "Default quality" ("auto", "4k", "1080p", "720p", "480p"): where an HLS stream starts. */
  startQuality?: string;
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
  private hls: HlsPath | null = null;
  private mpegts: MpegtsPath | null = null;
  private element: ElementPath | null = null;
  private stall: StallState = INITIAL_STALL;
  private lastDecoded = 0;
  private lastStatsAt = 0;
  private readonly timers = new SessionTimers(() => this.live());
  private readonly createdAt: number;
  /** The user pressed play: a fallback path starts playing too. */
  private playRequested = false;
  private waitingTimer: TimerHandle | null = null;
  private readonly listeners: [string, EventListener][];
  private readonly now: () => number;
  private readonly context: PathContext;

  constructor(
    private readonly video: HTMLVideoElement,
    private readonly options: SessionOptions,
  ) {
    this.now = options.now ?? (() => Date.now());
    this.createdAt = this.now();
    const listeners: [string, () => void][] = [
      ["loadedmetadata", () => this.element?.onLoadedMetadata()],
      ["canplay", () => this.onCanPlay()],
      ["playing", () => this.onPlaying()],
      ["play", () => this.update({ playing: true })],
      ["pause", () => this.update({ playing: false })],
      ["ended", () => this.update({ playing: false })],
      ["waiting", () => this.onWaiting()],
      ["error", () => this.element?.onError()],
      ["stalled", () => console.info("[Player] Element stalled")],
      ["suspend", () => console.debug("[Player] Element suspended loading")],
    ];
    this.listeners = listeners.map(([name, run]) => [name, this.guard(run)]);
    this.context = {
      video,
      engines: options.engines,
      userAgent: options.userAgent,
      startQuality: options.startQuality,
      inShell: options.inShell,
      channelHttp: options.channelHttp,
      timers: this.timers,
      now: this.now,
      live: () => this.live(),
      guard: (run) => this.guard(run),
      state: () => this.state,
      update: (changes) => this.update(changes),
      fail: (message, reason) => this.fail(message, reason),
      applyVolume: () => {
        this.video.volume = this.options.volume;
      },
      playIfAsked: () => {
        if (this.shouldPlay) void this.startPlaying();
      },
      play: () => void this.startPlaying(),
      fallBackToElement: (address) => this.startElement(address),
    };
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
    const path = choosePlaybackPath(stream, this.options.engines.mpegtsSupported());
    console.info("[Player] Playing", maskAddress(source), "via", path);
    this.lastStatsAt = this.now();
    this.timers.every(STATS_PERIOD_MS, () => this.measure());
    this.timers.every(STALL_CHECK_MS, () => this.checkStall());
    this.timers.every(QUALITY_CHECK_MS, () => this.adjustQuality());
    if (path === "hls") {
      this.hls = new HlsPath(this.context, source, address, this.createdAt);
      this.hls.start();
    } else if (path === "mpegts") {
      this.mpegts = new MpegtsPath(this.context, address);
      this.mpegts.start();
    } else this.startElement(address);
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
    this.timers.cancelAll();
    this.hls?.destroy();
    this.mpegts?.destroy();
    this.element?.destroy();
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
    this.hls?.setLevel(index);
    this.update({ selectedLevel: index, autoQuality: false });
  }

  selectAutomaticQuality(): void {
    this.hls?.setLevel(-1);
    this.update({ selectedLevel: -1, autoQuality: true });
  }

  selectAudioTrack(index: number): void {
    this.hls?.setAudioTrack(index);
    this.update({ selectedAudio: index });
  }

  selectSubtitle(index: number): void {
    if (this.hls?.running) this.hls.setSubtitleTrack(index);
    else {
      const tracks = this.video.textTracks;
      for (let i = 0; i < (tracks?.length ?? 0); i++) tracks[i].mode = i === index ? "showing" : "hidden";
    }
    this.update({ selectedSubtitle: index });
  }

  // ---- the fallback chain's last step ----------------------------------

  private startElement(address: string): void {
    if (!this.live()) return;
    this.element = new ElementPath(this.context, address);
    this.element.start();
  }

  // ---- element events ---------------------------------------------------

  private onCanPlay(): void {
    this.element?.resetRetries();
    this.clearWaiting();
    this.update({ loading: false });
    if (this.state.path === "mpegts") this.mpegts?.markWorking();
    if (this.state.path === "video") this.element?.onCanPlay();
  }

  private onPlaying(): void {
    this.element?.resetRetries();
    this.clearWaiting();
    this.update({ playing: true, loading: false });
  }

  private onWaiting(): void {
    this.clearWaiting();
    this.waitingTimer = this.timers.later(WAITING_GRACE_MS, () => {
      this.waitingTimer = null;
      this.update({ loading: true });
    });
  }

  private clearWaiting(): void {
    this.waitingTimer?.cancel();
    this.waitingTimer = null;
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
    this.hls?.adjustQuality();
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
    const engine = this.hls?.statistics() ?? this.mpegts?.statistics() ?? null;
    if (engine) Object.assign(stats, engine.fields);
    stats.fps = framesPerSecond(this.lastDecoded, decoded, elapsed, engine?.fps);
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
}
