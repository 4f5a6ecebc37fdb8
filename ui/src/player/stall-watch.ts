// A frozen play position while the element claims to play means the stream
// stalled without telling anyone.
export const STALL_CHECK_MS = 5000;
const STALLED_CHECKS_FOR_STUCK = 3;

export interface StallState {
  lastPosition: number | null;
  stalledChecks: number;
}

export const INITIAL_STALL: StallState = { lastPosition: null, stalledChecks: 0 };

export function checkStall(
  state: StallState,
  position: number,
  playing: boolean,
): { state: StallState; stuck: boolean } {
  if (!playing) return { state: { lastPosition: position, stalledChecks: 0 }, stuck: false };
  const frozen = state.lastPosition !== null && position === state.lastPosition;
  const stalledChecks = frozen ? state.stalledChecks + 1 : 0;
  return { state: { lastPosition: position, stalledChecks }, stuck: stalledChecks >= STALLED_CHECKS_FOR_STUCK };
}
