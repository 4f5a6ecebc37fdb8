// The video element's own path: the last step of every chain. It loads the
// address after a short delay (an engine that just let go of the element
// empties it first), reads the element's text tracks, and retries or fails
// on the element's errors. A start that neither fails nor moves (no ready
// state, nothing buffered) counts as a network failure: the element may wait
// on a silent stream forever without an error of its own.
import type { PathContext, PathController } from "./path-context";
import type { TimerHandle } from "./session-timers";
import { checkStartup, readStartup, startupState, type StartupState } from "./startup-deadline";
import { NUDGE_CHECK_MS } from "./startup-nudge";
import { trackLabel } from "./track-names";
import { decideVideoError, MEDIA_ERR_NETWORK, VIDEO_RETRY_DELAY_MS } from "./video-errors";

const FIRST_LOAD_DELAY_MS = 300;

export class ElementPath implements PathController {
  private retryCount = 0;
  private metadataSeen = false;
  private canPlaySeen = false;
  // Errors of the element before our own load (a detached engine emptying
  // the element) belong to no attempt of ours.
  private loadIssued = false;
  private retryTimer: TimerHandle | null = null;
  private startCheck: TimerHandle | null = null;
  private startup: StartupState = startupState(0);

  constructor(
    private readonly ctx: PathContext,
    private readonly address: string,
  ) {}

  start(): void {
    const { ctx } = this;
    ctx.update({ path: "video" });
    ctx.timers.later(FIRST_LOAD_DELAY_MS, () => {
      this.loadIssued = true;
      ctx.video.src = this.address;
      ctx.video.load();
      this.watchStart();
    });
  }

  /** The session's timers and the element's reset end this path. */
  destroy(): void {}

  /** The element reports no engine figures of its own. */
  statistics() {
    return null;
  }

  /** The element plays (or can): its next error starts the retries from the beginning. */
  resetRetries(): void {
    this.retryCount = 0;
  }

  onLoadedMetadata(): void {
    if (this.metadataSeen) return;
    this.metadataSeen = true;
    this.startCheck?.cancel();
    const tracks = this.ctx.video.textTracks;
    if (tracks && tracks.length > 0) {
      const list = Array.from({ length: tracks.length }, (_, i) => tracks[i]);
      this.ctx.update({
        subtitleTracks: list.map((t, i) => trackLabel({ label: t.label, language: t.language }, i)),
        selectedSubtitle: list.findIndex((t) => t.mode === "showing"),
      });
    }
    this.ctx.applyVolume();
    this.ctx.update({ loading: false });
    this.ctx.playIfAsked();
  }

  onCanPlay(): void {
    if (this.canPlaySeen) return;
    this.canPlaySeen = true;
    this.ctx.playIfAsked();
  }

  onError(): void {
    const { ctx } = this;
    if (!this.loadIssued || !ctx.live()) return;
    const code = ctx.video.error?.code;
    console.warn("[Player] Video element error", code, ctx.video.error?.message ?? "");
    this.failed(code);
  }

  private failed(code: number | undefined): void {
    const { ctx } = this;
    const decision = decideVideoError(code, this.retryCount);
    if (decision.action === "retry") {
      this.retryCount += 1;
      this.retryTimer?.cancel();
      this.retryTimer = ctx.timers.later(VIDEO_RETRY_DELAY_MS, () => {
        this.retryTimer = null;
        ctx.video.load();
        ctx.play();
        if (!this.metadataSeen) this.watchStart();
      });
    } else if (decision.action === "fail") {
      this.startCheck?.cancel();
      ctx.fail(decision.message, decision.reason);
    }
  }

  /** Until the element has the stream's metadata: the same limits as an engine's start. */
  private watchStart(): void {
    const { ctx } = this;
    this.startCheck?.cancel();
    this.startup = startupState(ctx.now());
    this.startCheck = ctx.timers.every(NUDGE_CHECK_MS, () => {
      if (this.metadataSeen || this.retryTimer) return;
      const result = checkStartup(this.startup, readStartup(ctx.video, ctx.now()));
      this.startup = result.state;
      if (!result.giveUp) return;
      this.startCheck?.cancel();
      console.warn("[Player] The video element made no progress towards the stream's start");
      this.failed(MEDIA_ERR_NETWORK);
    });
  }
}
