// The playback session's one timer helper: delayed and repeated callbacks
// that run only while their owner is live (it holds its element and is not
// disposed), each cancellable, and all stopped together when it goes.
export interface TimerHandle {
  cancel(): void;
}

export class SessionTimers {
  private readonly running = new Set<TimerHandle>();

  constructor(private readonly live: () => boolean) {}

  /** Runs once after `ms`, if the owner is still live then. */
  later(ms: number, run: () => void): TimerHandle {
    const timer = setTimeout(() => {
      this.running.delete(handle);
      if (this.live()) run();
    }, ms);
    const handle = this.track(() => clearTimeout(timer));
    return handle;
  }

  /** Runs every `ms` while the owner is live, until cancelled. */
  every(ms: number, run: () => void): TimerHandle {
    const timer = setInterval(() => {
      if (this.live()) run();
    }, ms);
    return this.track(() => clearInterval(timer));
  }

  /** Stops every timer still pending. */
  cancelAll(): void {
    for (const handle of [...this.running]) handle.cancel();
  }

  private track(clear: () => void): TimerHandle {
    const handle: TimerHandle = {
      cancel: () => {
        clear();
        this.running.delete(handle);
      },
    };
    this.running.add(handle);
    return handle;
  }
}
