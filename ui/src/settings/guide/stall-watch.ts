// The download dialog's stall watch: no progress record for this long while
// the download runs suggests a network problem or a server that gave up.
import type { DownloadPhase } from "../../data/guide/download-full-epg";

export const STALL_AFTER_MS = 30_000;
export const STALL_CHECK_MS = 5_000;

export function isStalled(lastProgressAt: number, now: number, phase: DownloadPhase | undefined): boolean {
  if (phase === "complete" || phase === "error") return false;
  return now - lastProgressAt > STALL_AFTER_MS;
}
