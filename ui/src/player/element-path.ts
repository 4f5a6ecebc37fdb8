// The video element's own path: the last step of every chain. It loads the
// address after a short delay (an engine that just let go of the element
// empties it first), reads the element's text tracks, and retries or fails
// on the element's errors.
import type { PathContext, PathController } from "./path-context";
import type { TimerHandle } from "./session-timers";
import { trackLabel } from "./track-names";
import { decideVideoError, VIDEO_RETRY_DELAY_MS } from "./video-errors";

const FIRST_LOAD_DELAY_MS = 300;

export class ElementPath implements PathController {
  private retryCount = 0;
  private metadataSeen = false;
  private canPlaySeen = false;
  // Errors of the element before our own load (a detached engine emptying
  // the element) belong to no attempt of ours.
  private loadIssued = false;
  private retryTimer: TimerHandle | null = null;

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
    const decision = decideVideoError(code, this.retryCount);
    console.warn("[Player] Video element error", code, ctx.video.error?.message ?? "");
    if (decision.action === "retry") {
      this.retryCount += 1;
      this.retryTimer?.cancel();
      this.retryTimer = ctx.timers.later(VIDEO_RETRY_DELAY_MS, () => {
        this.retryTimer = null;
        ctx.video.load();
        ctx.play();
      });
    } else if (decision.action === "fail") {
      ctx.fail(decision.message, decision.reason);
    }
  }
}
