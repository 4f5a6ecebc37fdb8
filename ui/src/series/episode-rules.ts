// Seasons and episodes of a series: their order, the episode before and
// after one (across seasons), the history's name of an episode and the
// position it resumes from, and the guard against a double play.
import { historyEntryOf } from "../state/history";
import type { HistoryEntry } from "../state/types";

export interface Episode {
  id: string | number;
  episode_num?: string | number;
  title?: string;
  container_extension?: string;
  [field: string]: unknown;
}

/** Season key (text of a number) → its episodes, in episode order. */
export type Seasons = Record<string, Episode[]>;

export interface EpisodeRef {
  season: string;
  episode: Episode;
}

const numberOf = (value: unknown): number => {
  const n = Number.parseFloat(String(value ?? ""));
  return Number.isFinite(n) ? n : Number.POSITIVE_INFINITY;
};

/** Numbers in number order ("1", "2", "10"); anything else after them, in text order. */
function byNumber(a: string, b: string): number {
  const d = numberOf(a) - numberOf(b);
  if (d !== 0 && !Number.isNaN(d)) return d;
  return a < b ? -1 : a > b ? 1 : 0;
}

const isEpisode = (value: unknown): value is Episode =>
  !!value && typeof value === "object" && (value as Episode).id !== undefined && (value as Episode).id !== null;

/**
 * The seasons of a series information answer. Panels send `episodes` as a
 * map from season to list, or as a list of per-season lists; episodes are put
 * in episode-number order (equal or missing numbers keep the panel's order).
 */
export function seasonsOf(info: unknown): Seasons {
  const raw = info && typeof info === "object" ? (info as Record<string, unknown>).episodes : null;
  const seasons: Seasons = {};
  const add = (key: string, list: unknown) => {
    if (!Array.isArray(list)) return;
    const episodes = list.filter(isEpisode);
    if (episodes.length === 0) return;
    (seasons[key] ??= []).push(...episodes);
  };
  if (Array.isArray(raw)) {
    raw.forEach((list, index) => {
      const first = Array.isArray(list) ? list.find(isEpisode) : undefined;
      add(String(first?.season ?? index + 1), list);
    });
  } else if (raw && typeof raw === "object") {
    for (const [key, list] of Object.entries(raw)) add(key, list);
  }
  for (const key of Object.keys(seasons)) {
    seasons[key] = seasons[key]
      .map((episode, index) => ({ episode, index }))
      .sort((a, b) => {
        const d = numberOf(a.episode.episode_num) - numberOf(b.episode.episode_num);
        return d !== 0 && !Number.isNaN(d) ? d : a.index - b.index;
      })
      .map((e) => e.episode);
  }
  return seasons;
}

/** The season keys in number order. */
export function seasonKeys(seasons: Seasons): string[] {
  return Object.keys(seasons).sort(byNumber);
}

/** "Season 2 (1 episode)", "Season 10 (3 episodes)". */
export function seasonLabel(key: string, count: number): string {
  return `Season ${key} (${count} episode${count === 1 ? "" : "s"})`;
}

export function episodeTitle(episode: Episode): string {
  return episode.title ? String(episode.title) : `Episode ${episode.episode_num ?? ""}`;
}

/** The first episode of the lowest season ("Watch Now"). */
export function firstEpisode(seasons: Seasons): EpisodeRef | null {
  const [season] = seasonKeys(seasons);
  return season === undefined ? null : { season, episode: seasons[season][0] };
}

const sameEpisode = (a: Episode, b: Episode) => String(a.id) === String(b.id);

/** The next episode: the following one of the season, else the first of the next season; none after the last. */
export function nextEpisode(seasons: Seasons, current: EpisodeRef): EpisodeRef | null {
  return step(seasons, current, 1);
}

/** The previous episode: the one before, else the last of the previous season; none before the first. */
export function previousEpisode(seasons: Seasons, current: EpisodeRef): EpisodeRef | null {
  return step(seasons, current, -1);
}

function step(seasons: Seasons, current: EpisodeRef, by: 1 | -1): EpisodeRef | null {
  const keys = seasonKeys(seasons);
  let s = keys.indexOf(current.season);
  if (s < 0) return null;
  const list = seasons[keys[s]];
  const at = list.findIndex((e) => sameEpisode(e, current.episode));
  if (at < 0) return null;
  if (list[at + by]) return { season: keys[s], episode: list[at + by] };
  s += by;
  if (s < 0 || s >= keys.length) return null;
  const nextList = seasons[keys[s]];
  return { season: keys[s], episode: by === 1 ? nextList[0] : nextList[nextList.length - 1] };
}

/** The episode of a season with this number (compared as text), for an auto-play. */
export function episodeByNumber(seasons: Seasons, season: string, num: string): Episode | null {
  return seasons[season]?.find((e) => String(e.episode_num) === num) ?? null;
}

/** "S<season>E<number>": how the history names an episode and finds it again. */
export const episodeMark = (season: string, episode: Episode): string => `S${season}E${episode.episode_num ?? ""}`;

/** The history's name of an episode: "<series> - S1E2 - <title>". */
export function historyName(seriesName: string, season: string, episode: Episode): string {
  return `${seriesName} - ${episodeMark(season, episode)} - ${episodeTitle(episode)}`;
}

/** Whether a history name carries this mark, whole: "S1E1" is not in "S1E10". */
function carriesMark(name: string, mark: string): boolean {
  let at = name.indexOf(mark);
  while (at >= 0) {
    const before = at === 0 ? "" : name[at - 1];
    const after = name[at + mark.length] ?? "";
    if (!/[A-Za-z0-9]/.test(before) && !/[0-9]/.test(after)) return true;
    at = name.indexOf(mark, at + 1);
  }
  return false;
}

/**
 * Where an episode resumes: the series' history entry (of this source) when
 * it names this episode, its `resumePosition`, else `progress`; else 0.
 */
export function episodeResume(
  history: readonly HistoryEntry[],
  seriesId: string,
  season: string,
  episode: Episode,
  playlistId: string | null | undefined,
): number {
  const entry = historyEntryOf(history, "series", seriesId, playlistId);
  if (!entry || !carriesMark(String(entry.name ?? ""), episodeMark(season, episode))) return 0;
  const position = entry.resumePosition ?? entry.progress;
  return typeof position === "number" && Number.isFinite(position) ? position : 0;
}

export const PLAY_GUARD_MS = 2000;

/** A play request within 2 s of the last one is the same click twice. */
export function createPlayGuard(windowMs = PLAY_GUARD_MS) {
  let last = -Infinity;
  return (now: number): boolean => {
    if (now - last < windowMs) return false;
    last = now;
    return true;
  };
}
