// The General tab's "Playlist Refresh Status" card: how long ago the source
// was refreshed and when the next automatic refresh is due.

const MINUTE = 60_000;
const HOUR = 60 * MINUTE;
const DAY = 24 * HOUR;

const count = (n: number, unit: string) => `${n} ${unit}${n === 1 ? "" : "s"} ago`;

/** "Never", "Just now", or whole minutes, hours or days ago. */
export function lastRefreshText(lastRefreshed: string | undefined, now: number): string {
  const at = lastRefreshed ? Date.parse(lastRefreshed) : Number.NaN;
  if (!Number.isFinite(at)) return "Never";
  const ago = Math.max(0, now - at);
  if (ago < MINUTE) return "Just now";
  if (ago < HOUR) return count(Math.floor(ago / MINUTE), "minute");
  if (ago < DAY) return count(Math.floor(ago / HOUR), "hour");
  return count(Math.floor(ago / DAY), "day");
}

/**
 * The moment of the next refresh (last refresh plus the interval), or null
 * when it has passed: the refresh then runs on the next start.
 */
export function nextRefreshAt(lastRefreshed: string | undefined, intervalHours: number, now: number): Date | null {
  const at = lastRefreshed ? Date.parse(lastRefreshed) : Number.NaN;
  if (!Number.isFinite(at)) return null;
  const next = at + intervalHours * HOUR;
  return next > now ? new Date(next) : null;
}
