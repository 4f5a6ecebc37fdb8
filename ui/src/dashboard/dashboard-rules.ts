// Rules of the dashboard: the tiles' texts, the account figures, and which
// titles each row shows (continue watching, recently added, trending).
import { groupThousands } from "../frame/header/header-format";
import type { NavigationIntent } from "../frame/navigation/navigation-intent";
import { ROUTES } from "../frame/navigation/routes";
import type { TrendingEntry } from "../data/tmdb/tmdb-client";
import type { HistoryEntry, MovieRecord, Playlist, SeriesRecord } from "../state/types";

const DAY_MS = 24 * 60 * 60 * 1000;

const count = (value: unknown): number => (typeof value === "number" && Number.isFinite(value) ? value : 0);

export function liveTileText(playlist: Playlist): string {
  if (playlist.includeLive === false) return "Disabled";
  const n = count(playlist.channelCount);
  return n > 0 ? `${groupThousands(n)} Channels` : "Loading...";
}

export function moviesTileText(playlist: Playlist): string {
  if (playlist.includeVOD === false) return "Disabled";
  const n = count(playlist.movieCount);
  return n > 0 ? `${groupThousands(n)} Movies` : "Movies";
}

export function seriesTileText(playlist: Playlist): string {
  if (playlist.includeSeries === false) return "Disabled";
  const n = count(playlist.seriesCount);
  return n > 0 ? `${groupThousands(n)} Series` : "Series";
}

export const historyTileText = (n: number) => (n > 0 ? `${groupThousands(n)} Items` : "No History");
export const favoritesTileText = (n: number) => (n > 0 ? `${groupThousands(n)} Saved` : "None Saved");

export const maxQualityText = (playlist: Playlist) => (playlist.type === "xtream" ? "4K" : "HD");

/** A whole number from the account's text or number fields; undefined when absent or not a number. */
function accountNumber(value: unknown): number | undefined {
  if (value === undefined || value === null || value === "") return undefined;
  const n = Number(value);
  return Number.isFinite(n) ? n : undefined;
}

/** "<active> / <max>", "?" for an unknown active count, "∞" without a maximum. */
export function connectionsText(playlist: Playlist): string {
  const max = accountNumber(playlist.maxConnections);
  if (max === undefined || max <= 0) return "∞";
  const active = accountNumber(playlist.activeConnections);
  return `${active ?? "?"} / ${max}`;
}

/** The footer's figure: both counts known, and whether the account is near its limit (above 80 %). */
export function connectionUse(playlist: Playlist): { active: number; max: number; warning: boolean } | null {
  const max = accountNumber(playlist.maxConnections);
  const active = accountNumber(playlist.activeConnections);
  if (max === undefined || max <= 0 || active === undefined) return null;
  return { active, max, warning: active / max > 0.8 };
}

/** Whole days until the expiry (a date or a time), rounded up; "0" when past; "—" without one. */
export function daysLeftText(expiry: string | undefined, now: number): string {
  const at = expiry ? Date.parse(expiry) : Number.NaN;
  if (!Number.isFinite(at)) return "—";
  return String(Math.max(0, Math.ceil((at - now) / DAY_MS)));
}

/** "Month day, year" in English, or "" when the expiry cannot be read. */
export function expiryText(expiry: string | undefined): string {
  const at = expiry ? new Date(expiry.length === 10 ? `${expiry}T00:00:00Z` : expiry) : null;
  if (!at || Number.isNaN(at.getTime())) return "";
  return at.toLocaleDateString("en-US", { month: "long", day: "numeric", year: "numeric", timeZone: "UTC" });
}

/** Movies and episodes started and left for more than 30 seconds, in history order, at most 6. */
export function continueWatching(history: readonly HistoryEntry[]): HistoryEntry[] {
  return history
    .filter((e) => (e.type === "movie" || e.type === "series") && typeof e.progress === "number" && e.progress > 30)
    .slice(0, 6);
}

/** A series entry's poster: the series' cover (or poster) from the store when found, else the entry's own image. */
export function seriesPoster(entry: HistoryEntry, series: readonly SeriesRecord[]): string | undefined {
  const found = series.find((s) => String(s.series_id ?? s.id) === String(entry.itemId));
  const image = found ? String(found.cover ?? found.poster ?? "") : "";
  return image || entry.logo || undefined;
}

const RECENT_LIMIT = 10;

/** Items whose `added` (seconds since the epoch) lies within the last three days, newest first, at most 10. */
export function recentlyAdded<T extends MovieRecord | SeriesRecord>(items: readonly T[], now: number): T[] {
  const since = now - 3 * DAY_MS;
  // One pass keeping the newest ten (equal times in list order): a catalogue
  // of tens of thousands is neither copied nor sorted when the dashboard opens.
  const newest: { item: T; at: number }[] = [];
  for (const item of items) {
    const at = Number(item.added) * 1000;
    if (!Number.isFinite(at) || at <= since) continue;
    if (newest.length === RECENT_LIMIT && at <= newest[RECENT_LIMIT - 1].at) continue;
    let place = newest.length;
    while (place > 0 && newest[place - 1].at < at) place -= 1;
    newest.splice(place, 0, { item, at });
    if (newest.length > RECENT_LIMIT) newest.pop();
  }
  return newest.map(({ item }) => item);
}

/** A rating out of 10 with one decimal from `rating_5based`, or undefined when there is none. */
export function ratingOutOfTen(item: Record<string, unknown>): string | undefined {
  const rating = Number(item.rating_5based);
  return Number.isFinite(rating) && rating > 0 ? (rating * 2).toFixed(1) : undefined;
}

/** The four-digit year at the start of a date, if any. */
export const yearOf = (date: unknown): string | undefined =>
  typeof date === "string" ? (/^\d{4}/.exec(date.trim())?.[0] ?? undefined) : undefined;

/** The id a movie is opened and played by: its `stream_id`, else its `id`. */
export const movieId = (movie: MovieRecord) => movie.stream_id ?? movie.id;

export const trendingTitle = (entry: TrendingEntry) => entry.title || entry.name || "Unknown";

export const trendingRating = (entry: TrendingEntry): string | undefined =>
  typeof entry.vote_average === "number" && entry.vote_average > 0 ? entry.vote_average.toFixed(1) : undefined;

/** A trending title opens the Movies or Series view searching for it. */
export function trendingTarget(entry: TrendingEntry): { route: string; intent: NavigationIntent } {
  return {
    route: entry.media_type === "tv" ? ROUTES.series : ROUTES.movies,
    intent: { searchQuery: trendingTitle(entry) },
  };
}
