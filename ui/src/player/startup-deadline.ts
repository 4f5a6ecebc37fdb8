// When an MPEG-TS start that has not decoded a frame yet is given up for
// the plain video element. A start that keeps moving (the engine parses the
// stream, the element reaches a further ready state, the buffered range
// grows) is slow, not broken: on a busy machine the first frame can take
// longer than ten seconds, and the video element would do no better. So the
// ten seconds count from the last sign of progress, within an overall limit.

/** No progress for this long: the engine does not get going. */
export const STARTUP_IDLE_LIMIT_MS = 10_000;
/** Progress or not, a start without a frame ends here. */
export const STARTUP_TOTAL_LIMIT_MS = 30_000;

export interface StartupReading {
  now: number;
  readyState: number;
  /** End of the last buffered range in seconds, 0 with nothing buffered. */
  bufferedEnd: number;
  /** The engine has parsed the stream's media description. */
  mediaInfo: boolean;
}

export interface StartupState {
  startedAt: number;
  lastProgressAt: number;
  readyState: number;
  bufferedEnd: number;
  mediaInfo: boolean;
}

/** What the element shows of a start now; `mediaInfo` is the engine's own sign, when it has one. */
export function readStartup(
  video: Pick<HTMLVideoElement, "readyState" | "buffered">,
  now: number,
  mediaInfo = false,
): StartupReading {
  const buffered = video.buffered;
  return {
    now,
    readyState: video.readyState ?? 0,
    bufferedEnd: buffered && buffered.length > 0 ? buffered.end(buffered.length - 1) : 0,
    mediaInfo,
  };
}

export function startupState(now: number): StartupState {
  return { startedAt: now, lastProgressAt: now, readyState: 0, bufferedEnd: 0, mediaInfo: false };
}

export function checkStartup(state: StartupState, reading: StartupReading): { state: StartupState; giveUp: boolean } {
  const moved =
    reading.readyState > state.readyState ||
    reading.bufferedEnd > state.bufferedEnd ||
    (reading.mediaInfo && !state.mediaInfo);
  const next: StartupState = {
    startedAt: state.startedAt,
    lastProgressAt: moved ? reading.now : state.lastProgressAt,
    readyState: Math.max(state.readyState, reading.readyState),
    bufferedEnd: Math.max(state.bufferedEnd, reading.bufferedEnd),
    mediaInfo: state.mediaInfo || reading.mediaInfo,
  };
  const giveUp =
    reading.now - next.lastProgressAt >= STARTUP_IDLE_LIMIT_MS ||
    reading.now - state.startedAt >= STARTUP_TOTAL_LIMIT_MS;
  return { state: next, giveUp };
}
