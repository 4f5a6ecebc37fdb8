// Where a movie starts: the intent's position, else its history entry's.
import { launchStart } from "../player/external-watch";
import { historyEntryOf } from "../state/history";
import type { HistoryEntry } from "../state/types";

/** The start position handed to mpv: the intent's, else the history's; none below 30 s. */
export function startPosition(
  movieId: string,
  history: readonly HistoryEntry[],
  resumeProgress?: number,
  playlistId?: string | null,
): number | undefined {
  const entry = historyEntryOf(history, "movie", movieId, playlistId);
  return launchStart(resumeProgress ?? entry?.progress ?? 0);
}
