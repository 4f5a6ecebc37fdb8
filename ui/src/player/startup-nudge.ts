// WebKitGTK can stay at HAVE_METADATA for good when the MPEG-TS engine seeks
// to the first buffered frame before the pipeline has prerolled: the data is
// there, but no frame is ever shown. A second small seek into the buffered
// range wakes it up. These rules decide when to give that nudge.

export const NUDGE_CHECK_MS = 1000;
/** Consecutive checks the element may sit on buffered data without a frame. */
const STUCK_CHECKS = 2;
const MAX_NUDGES = 3;
/** How far into the buffered range the nudge seeks. */
const NUDGE_OFFSET_S = 0.2;
const HAVE_CURRENT_DATA = 2;

export interface NudgeState {
  stuckChecks: number;
  nudges: number;
}

export const INITIAL_NUDGE: NudgeState = { stuckChecks: 0, nudges: 0 };

export interface ElementReading {
  readyState: number;
  /** The first buffered range, or null with nothing buffered. */
  buffered: { start: number; end: number } | null;
}

export function checkStartupNudge(
  state: NudgeState,
  element: ElementReading,
): { state: NudgeState; seekTo: number | null } {
  const range = element.buffered;
  const waitingOnData =
    element.readyState < HAVE_CURRENT_DATA && range !== null && range.end - range.start > NUDGE_OFFSET_S * 2;
  if (!waitingOnData || state.nudges >= MAX_NUDGES) return { state: { ...state, stuckChecks: 0 }, seekTo: null };
  const stuckChecks = state.stuckChecks + 1;
  if (stuckChecks < STUCK_CHECKS) return { state: { ...state, stuckChecks }, seekTo: null };
  return { state: { stuckChecks: 0, nudges: state.nudges + 1 }, seekTo: range.start + NUDGE_OFFSET_S };
}
