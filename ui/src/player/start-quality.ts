// The level an HLS stream starts at, from the user's "Default quality".
import type { LevelInfo } from "./statistics";

const HEIGHTS: Record<string, number> = { "4k": 2160, "1080p": 1080, "720p": 720, "480p": 480 };

/**
 * The tallest level at or below the chosen height (the highest bitrate among
 * equals); when every level is taller, the shortest. -1 leaves the start to
 * the automatic quality: "auto", an unknown choice, or levels without heights.
 */
export function startLevelFor(quality: string | undefined, levels: readonly LevelInfo[]): number {
  const wanted = HEIGHTS[quality ?? "auto"];
  if (!wanted) return -1;
  let best = -1;
  let shortest = -1;
  levels.forEach((level, i) => {
    if (!(level.height > 0)) return;
    if (shortest < 0 || level.height < levels[shortest].height) shortest = i;
    if (level.height > wanted) return;
    const current = best >= 0 ? levels[best] : null;
    if (
      !current ||
      level.height > current.height ||
      (level.height === current.height && level.bitrate > current.bitrate)
    ) {
      best = i;
    }
  });
  return best >= 0 ? best : shortest;
}
