// Automatic quality: samples the bytes the HLS engine received and picks the
// level the measured bandwidth carries with a 50 % margin.
import type { LevelInfo } from "./statistics";

export const QUALITY_CHECK_MS = 10_000;
const SAMPLE_MIN_GAP_MS = 5_000;
const SAMPLES_KEPT = 6;
const SAMPLES_NEEDED = 3;
const HEADROOM = 1.5;

export interface AutoQualityState {
  lastSampleAt: number;
  lastSampleBytes: number;
  samples: number[]; // bits per second
  lastSwitchAt: number;
}

export function initialAutoQuality(now: number): AutoQualityState {
  return { lastSampleAt: now, lastSampleBytes: 0, samples: [], lastSwitchAt: Number.NEGATIVE_INFINITY };
}

/**
 * The level for an average bandwidth: the first whose bitrate fits while the
 * next one's does not. When even the lowest level does not fit, the lowest
 * is the best the connection can do.
 */
export function pickLevelForBandwidth(levels: LevelInfo[], averageBps: number): number {
  for (let i = 0; i < levels.length; i++) {
    const next = i + 1 < levels.length ? levels[i + 1].bitrate * HEADROOM : Number.POSITIVE_INFINITY;
    if (levels[i].bitrate * HEADROOM <= averageBps && next > averageBps) return i;
  }
  if (levels.length === 0) return -1;
  let lowest = 0;
  levels.forEach((level, i) => {
    if (level.bitrate < levels[lowest].bitrate) lowest = i;
  });
  return levels[lowest].bitrate * HEADROOM > averageBps ? lowest : -1;
}

export interface AutoQualityInput {
  now: number;
  totalBytes: number;
  levels: LevelInfo[];
  selectedLevel: number;
}

/** One periodic check: the next state and the level to switch to, if any. */
export function autoQualityTick(
  state: AutoQualityState,
  input: AutoQualityInput,
): { state: AutoQualityState; switchTo: number | null } {
  if (input.levels.length === 0 || input.now - state.lastSwitchAt < QUALITY_CHECK_MS) {
    return { state, switchTo: null };
  }
  let next = state;
  const elapsed = input.now - state.lastSampleAt;
  if (elapsed >= SAMPLE_MIN_GAP_MS) {
    const bps = ((input.totalBytes - state.lastSampleBytes) * 8) / (elapsed / 1000);
    next = {
      ...state,
      lastSampleAt: input.now,
      lastSampleBytes: input.totalBytes,
      samples: [...state.samples, bps].slice(-SAMPLES_KEPT),
    };
  }
  if (next.samples.length < SAMPLES_NEEDED) return { state: next, switchTo: null };
  const average = next.samples.reduce((sum, s) => sum + s, 0) / next.samples.length;
  const level = pickLevelForBandwidth(input.levels, average);
  if (level < 0 || level === input.selectedLevel) return { state: next, switchTo: null };
  return { state: { ...next, lastSwitchAt: input.now }, switchTo: level };
}
