// WebKitGTK can stall for good at the start of a Media Source stream: the
// data is there, but the pipeline never shows a frame (the element stays at
// HAVE_METADATA) or never starts its clock (play() never settles and the
// position stays put). It happens with both engines, more often right after a
// channel change, and a small seek into the buffered range wakes it up. These
// rules decide when to give that nudge.

export const NUDGE_CHECK_MS = 1000;
/** Consecutive checks the element may sit on buffered data without moving. */
const STUCK_CHECKS = 2;
const MAX_NUDGES = 3;
/** How far into the buffered range the nudge seeks. */
const NUDGE_OFFSET_S = 0.2;
const HAVE_CURRENT_DATA = 2;

export interface NudgeState {
  stuckChecks: number;
  nudges: number;
  /** The position at the previous check. */
  lastPosition: number | null;
}

export const INITIAL_NUDGE: NudgeState = { stuckChecks: 0, nudges: 0, lastPosition: null };

export interface ElementReading {
  readyState: number;
  position: number;
  paused: boolean;
  /** The buffered range holding the position or the first one after it; null when there is none. */
  buffered: { start: number; end: number } | null;
}

export function checkStartupNudge(
  state: NudgeState,
  element: ElementReading,
): { state: NudgeState; seekTo: number | null } {
  const range = element.buffered;
  const from = range ? Math.max(element.position, range.start) : 0;
  const dataAhead = range !== null && range.end - from > NUDGE_OFFSET_S * 2;
  const noFrame = element.readyState < HAVE_CURRENT_DATA;
  const clockStill = !element.paused && state.lastPosition === element.position;
  const checked = { ...state, lastPosition: element.position };
  if (!dataAhead || !(noFrame || clockStill) || state.nudges >= MAX_NUDGES)
    return { state: { ...checked, stuckChecks: 0 }, seekTo: null };
  const stuckChecks = state.stuckChecks + 1;
  if (stuckChecks < STUCK_CHECKS) return { state: { ...checked, stuckChecks }, seekTo: null };
  return { state: { ...checked, stuckChecks: 0, nudges: state.nudges + 1 }, seekTo: from + NUDGE_OFFSET_S };
}

/** True once the nudges are used up: the watch may stop. */
export function nudgesSpent(state: NudgeState): boolean {
  return state.nudges >= MAX_NUDGES;
}

/** Reads what the rule needs from a media element. */
export function readElement(video: HTMLMediaElement): ElementReading {
  const position = video.currentTime;
  const ranges = video.buffered;
  let buffered: ElementReading["buffered"] = null;
  for (let i = 0; ranges && i < ranges.length; i++) {
    if (ranges.end(i) > position) {
      buffered = { start: ranges.start(i), end: ranges.end(i) };
      break;
    }
  }
  return { readyState: video.readyState, position, paused: video.paused, buffered };
}

/** One check of the start watch on `video`; seeks when the rule says so. Returns the new state. */
export function nudgeIfStuck(state: NudgeState, video: HTMLMediaElement, engine: string): NudgeState {
  const result = checkStartupNudge(state, readElement(video));
  if (result.seekTo !== null) {
    console.warn(`[Player] ${engine} start sits on buffered data without moving; seeking to`, result.seekTo);
    video.currentTime = result.seekTo;
  }
  return result.state;
}
