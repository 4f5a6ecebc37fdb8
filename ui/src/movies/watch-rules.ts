// Where a movie starts: the intent's position, else its history entry's.
import { launchStart } from "../player/external-watch";
import type { HistoryEntry } from "../state/types";

/** The start position handed to mpv: the intent's, else the history's; none below 30 s. */
export function startPosition(
  movieId: string,
  history: readonly HistoryEntry[],
  resumeProgress?: number,
): number | undefined {
  const entry = history.find((e) => e.type === "movie" && String(e.itemId) === movieId);
  return launchStart(resumeProgress ?? entry?.progress ?? 0);
}
