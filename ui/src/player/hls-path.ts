// The HLS path: hls.js with the core's loader, its tracks and levels, the
// automatic quality, and its recovery rules. A fatal network error restarts
// loading once per failure while something loads in between; otherwise the
// path ends in the error state. For the first half minute a start watch
// nudges a pipeline that sits on buffered data.
import { autoQualityTick, initialAutoQuality, type AutoQualityState } from "./auto-quality";
import { hlsEngineSettings } from "./engine-settings";
import type { HlsEngine, HlsErrorType } from "./engine-types";
import { ERROR_REASONS, MESSAGES } from "./messages";
import type { PathContext, PathController } from "./path-context";
import type { TimerHandle } from "./session-timers";
import { INITIAL_NUDGE, NUDGE_CHECK_MS, nudgeIfStuck, nudgesSpent, type NudgeState } from "./startup-nudge";
import { startLevelFor } from "./start-quality";
import { hlsStatsFields, type LevelInfo } from "./statistics";
import { trackLabel, type TrackInfo } from "./track-names";

/** How long after loading the start watch runs. */
const START_WATCH_MS = 30_000;

export class HlsPath implements PathController {
  private hls: HlsEngine | null = null;
  private fragmentBytes = 0;
  private manifestParsed = false;
  /** The engine was told to load again after a fatal network error, and nothing has loaded since. */
  private restartedWithoutProgress = false;
  private quality: AutoQualityState;
  private nudge: NudgeState = INITIAL_NUDGE;
  private startWatch: TimerHandle | null = null;

  /** `qualitySince`: when the automatic quality starts measuring (the session's start). */
  constructor(
    private readonly ctx: PathContext,
    private readonly source: string,
    private readonly address: string,
    qualitySince: number,
  ) {
    this.quality = initialAutoQuality(qualitySince);
  }

  start(): void {
    const { ctx } = this;
    if (!ctx.engines.hlsSupported()) {
      console.warn("[Player] HLS engine not supported here; using the video element");
      ctx.fallBackToElement(this.address);
      return;
    }
    const hls = ctx.engines.createHls(
      hlsEngineSettings(ctx.userAgent),
      ctx.inShell,
      {
        manifestParsed: ctx.guard((levels) => this.onManifestParsed(levels)),
        subtitleTracksUpdated: ctx.guard((tracks) => {
          if (tracks.length > 0) ctx.update({ subtitleTracks: tracks.map(trackLabel) });
        }),
        audioTracksUpdated: ctx.guard((tracks) => {
          if (tracks.length > 0)
            ctx.update({ audioTracks: tracks.map(trackLabel), selectedAudio: this.hls?.audioTrack() ?? 0 });
        }),
        fragmentLoaded: ctx.guard((bytes) => {
          this.fragmentBytes += bytes;
          this.restartedWithoutProgress = false;
        }),
        error: ctx.guard((type, details, fatal) => this.onError(type, details, fatal)),
      },
      ctx.channelHttp,
    );
    this.hls = hls;
    ctx.update({ path: "hls" });
    hls.load(this.source, ctx.video);
    this.watchStart();
  }

  destroy(): void {
    this.stopStartWatch();
    const hls = this.hls;
    this.hls = null;
    try {
      hls?.destroy();
    } catch (error) {
      console.warn("[Player] Error while destroying the HLS engine:", String(error));
    }
  }

  statistics() {
    if (!this.hls) return null;
    const level = this.hls.levels()[this.hls.currentLevel()];
    return { fields: hlsStatsFields(this.hls.bandwidthEstimate(), this.fragmentBytes, level), fps: level?.frameRate };
  }

  /** False once the engine is gone (the element's own tracks apply then). */
  get running(): boolean {
    return this.hls !== null;
  }

  setLevel(index: number): void {
    this.hls?.setCurrentLevel(index);
  }

  setAudioTrack(index: number): void {
    this.hls?.setAudioTrack(index);
  }

  setSubtitleTrack(index: number): void {
    this.hls?.setSubtitleTrack(index);
  }

  /** One step of the automatic quality, while the user has not picked a level. */
  adjustQuality(): void {
    const hls = this.hls;
    const state = this.ctx.state();
    if (!hls || !state.autoQuality) return;
    const result = autoQualityTick(this.quality, {
      now: this.ctx.now(),
      totalBytes: this.fragmentBytes,
      levels: hls.levels(),
      selectedLevel: state.selectedLevel,
    });
    this.quality = result.state;
    if (result.switchTo !== null) {
      hls.setNextLevel(result.switchTo);
      this.ctx.update({ selectedLevel: result.switchTo });
    }
  }

  /**
   * Checks the start every second for a while. Not until the position first
   * moves: a live stream's start jumps to the live edge, where it may stall.
   */
  private watchStart(): void {
    const { video } = this.ctx;
    const until = this.ctx.now() + START_WATCH_MS;
    this.nudge = INITIAL_NUDGE;
    this.startWatch = this.ctx.timers.every(NUDGE_CHECK_MS, () => {
      if (!this.hls || this.ctx.now() > until || nudgesSpent(this.nudge)) {
        this.stopStartWatch();
        return;
      }
      this.nudge = nudgeIfStuck(this.nudge, video, "HLS");
    });
  }

  private stopStartWatch(): void {
    this.startWatch?.cancel();
    this.startWatch = null;
  }

  private onManifestParsed(levels: LevelInfo[]): void {
    if (!this.hls) return;
    this.manifestParsed = true;
    // The user's default quality picks the first level; the automatic quality adapts from there.
    const start = startLevelFor(this.ctx.startQuality, levels);
    if (start >= 0) this.hls.setCurrentLevel(start);
    const subtitles: TrackInfo[] = this.hls.subtitleTracks();
    const audio: TrackInfo[] = this.hls.audioTracks();
    this.ctx.update({
      loading: false,
      qualityLevels: levels.map(({ height, bitrate }) => ({ height, bitrate })),
      ...(subtitles.length > 0 ? { subtitleTracks: subtitles.map(trackLabel) } : {}),
      ...(audio.length > 0 ? { audioTracks: audio.map(trackLabel), selectedAudio: this.hls.audioTrack() } : {}),
    });
    this.ctx.applyVolume();
    this.ctx.playIfAsked();
  }

  private onError(type: HlsErrorType, details: string, fatal: boolean): void {
    if (!this.hls) return;
    if (!fatal) {
      console.debug("[Player] HLS error (recoverable):", type, details);
      return;
    }
    console.error("[Player] HLS fatal error:", type, details);
    if (type === "network") this.onNetworkFailure();
    else if (type === "media") this.hls.recoverMediaError();
    else {
      this.destroy();
      this.ctx.fail(MESSAGES.hlsFailed, ERROR_REASONS.hls);
    }
  }

  /**
   * A fatal network error comes once the engine has used up its retries.
   * Loading starts again once per failure as long as something loads in
   * between; a manifest that never came, or a restart that loaded nothing,
   * ends in the error state rather than an endless spinner.
   */
  private onNetworkFailure(): void {
    if (!this.hls) return;
    if (this.manifestParsed && !this.restartedWithoutProgress) {
      this.restartedWithoutProgress = true;
      this.hls.startLoad();
      return;
    }
    this.destroy();
    this.ctx.fail(MESSAGES.connectionFailed, ERROR_REASONS.network);
  }
}
