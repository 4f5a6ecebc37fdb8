// The MPEG-TS path: mpegts.js reading the relay address. Until the first
// frame it watches the start (a nudge past a start that sits on buffered data
// without a frame, a deadline while nothing progresses); an error or the
// deadline before that hands the stream to the video element.
import type { MpegtsEngine } from "./engine-types";
import type { PathContext, PathController } from "./path-context";
import type { TimerHandle } from "./session-timers";
import { checkStartup, readStartup, startupState, type StartupState } from "./startup-deadline";
import { INITIAL_NUDGE, NUDGE_CHECK_MS, nudgeIfStuck, type NudgeState } from "./startup-nudge";
import { mpegtsStatsFields } from "./statistics";

const FRAME_CHECK_MS = 5000;

export class MpegtsPath implements PathController {
  private mpegts: MpegtsEngine | null = null;
  private working = false;
  private mediaInfo = false;
  private nudge: NudgeState = INITIAL_NUDGE;
  private startup: StartupState = startupState(0);
  private frameCheck: TimerHandle | null = null;
  private startCheck: TimerHandle | null = null;

  constructor(
    private readonly ctx: PathContext,
    private readonly address: string,
  ) {}

  start(): void {
    const { ctx } = this;
    try {
      this.mpegts = ctx.engines.createMpegts(this.address, {
        error: ctx.guard((type, details) => this.onError(type, details)),
        metadataArrived: ctx.guard(() => this.markWorking()),
        mediaInfo: ctx.guard(() => {
          this.mediaInfo = true;
        }),
      });
      ctx.update({ path: "mpegts" });
      this.mpegts.attachAndLoad(ctx.video);
    } catch (error) {
      console.warn("[Player] MPEG-TS engine failed to start; using the video element:", String(error));
      this.destroy();
      ctx.fallBackToElement(this.address);
      return;
    }
    this.frameCheck = ctx.timers.every(FRAME_CHECK_MS, () => {
      if ((this.mpegts?.statistics().decodedFrames ?? 0) > 0) this.markWorking();
    });
    this.nudge = INITIAL_NUDGE;
    this.startup = startupState(ctx.now());
    this.startCheck = ctx.timers.every(NUDGE_CHECK_MS, () => {
      this.nudgeStartup();
      this.checkStartupDeadline();
    });
  }

  destroy(): void {
    this.stopStartChecks();
    const engine = this.mpegts;
    this.mpegts = null;
    try {
      engine?.destroy();
    } catch (error) {
      console.warn("[Player] Error while destroying the MPEG-TS engine:", String(error));
    }
  }

  statistics() {
    if (!this.mpegts) return null;
    const info = this.mpegts.statistics();
    return { fields: mpegtsStatsFields(info.speed, this.ctx.video.currentTime, info.droppedFrames), fps: info.fps };
  }

  /** A first frame (or the element able to play): the start watches stop and the stream is ready. */
  markWorking(): void {
    if (!this.ctx.live() || this.working || !this.mpegts) return;
    this.working = true;
    this.stopStartChecks();
    this.ctx.update({ loading: false });
    this.ctx.applyVolume();
    this.ctx.playIfAsked();
  }

  private checkStartupDeadline(): void {
    if (this.working || !this.mpegts) return;
    const result = checkStartup(this.startup, readStartup(this.ctx.video, this.ctx.now(), this.mediaInfo));
    this.startup = result.state;
    if (!result.giveUp) return;
    if ((this.mpegts.statistics().decodedFrames ?? 0) > 0) {
      this.markWorking();
      return;
    }
    console.warn("[Player] The MPEG-TS engine decoded no frame and stopped making progress; using the video element");
    this.fallBack();
  }

  private nudgeStartup(): void {
    this.nudge = nudgeIfStuck(this.nudge, this.ctx.video, "MPEG-TS");
  }

  private onError(type: string, details: string): void {
    if (!this.mpegts) return;
    if (this.working) {
      console.warn("[Player] MPEG-TS error while playing:", type, details);
      return;
    }
    console.warn("[Player] MPEG-TS error before playback; using the video element:", type, details);
    this.fallBack();
  }

  private fallBack(): void {
    this.destroy();
    this.ctx.fallBackToElement(this.address);
  }

  private stopStartChecks(): void {
    this.frameCheck?.cancel();
    this.startCheck?.cancel();
    this.frameCheck = null;
    this.startCheck = null;
  }
}
