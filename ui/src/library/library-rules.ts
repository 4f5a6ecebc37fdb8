// Rules of the Favorites and History views: sections and the kind filter,
// reordering favourites within a kind, the history selection, card images
// and progress, and where opening an entry leads.
import type { ChannelRecord, ContentKind, Favorite, HistoryEntry, MovieRecord, SeriesRecord } from "../state/types";

export type KindFilter = "all" | ContentKind;

export const KIND_FILTERS: readonly { id: KindFilter; label: string }[] = [
  { id: "all", label: "All" },
  { id: "channel", label: "Channels" },
  { id: "movie", label: "Movies" },
  { id: "series", label: "Series" },
];

const SECTION_TITLES: Record<ContentKind, string> = {
  channel: "Live TV Channels",
  movie: "Movies",
  series: "TV Series",
};

export interface Section<T> {
  kind: ContentKind;
  title: string;
  entries: T[];
}

/** The sections the filter allows that have entries, each in the list's order. */
export function sectionsOf<T extends { type: ContentKind }>(list: readonly T[], filter: KindFilter): Section<T>[] {
  const kinds = Object.keys(SECTION_TITLES) as ContentKind[];
  return kinds
    .filter((kind) => filter === "all" || filter === kind)
    .map((kind) => ({ kind, title: SECTION_TITLES[kind], entries: list.filter((e) => e.type === kind) }))
    .filter((section) => section.entries.length > 0);
}

/**
 * The list after the entry `movedId` is dropped on `overId` of the same
 * kind: that kind's entries take their new order in the places they held,
 * so entries of other kinds keep theirs. Anything else leaves the list as it is.
 */
export function reorderWithinKind<T extends { id: string; type: ContentKind }>(
  list: readonly T[],
  movedId: string,
  overId: string | null,
): readonly T[] {
  const moved = list.find((e) => e.id === movedId);
  const over = list.find((e) => e.id === overId);
  if (!moved || !over || moved === over || moved.type !== over.type) return list;
  const places = list.flatMap((e, index) => (e.type === moved.type ? [index] : []));
  const section = places.map((index) => list[index]);
  const from = section.indexOf(moved);
  const to = section.indexOf(over);
  section.splice(from, 1);
  section.splice(to, 0, moved);
  const result = list.slice();
  places.forEach((place, i) => (result[place] = section[i]));
  return result;
}

/** Selection ids that still name an entry (deleted or cleared ones drop out). */
export function keptSelection(selected: ReadonlySet<string>, history: readonly HistoryEntry[]): Set<string> {
  const ids = new Set(history.map((e) => e.id));
  return new Set([...selected].filter((id) => ids.has(id)));
}

export function everyShownSelected(selected: ReadonlySet<string>, shown: readonly { id: string }[]): boolean {
  return shown.length > 0 && shown.every((e) => selected.has(e.id));
}

/** "Select All" adds every shown entry; what is selected under other filters stays. */
export function withAllShown(selected: ReadonlySet<string>, shown: readonly { id: string }[]): Set<string> {
  return new Set([...selected, ...shown.map((e) => e.id)]);
}

export function toggled(selected: ReadonlySet<string>, id: string): Set<string> {
  const next = new Set(selected);
  if (!next.delete(id)) next.add(id);
  return next;
}

const textOf = (value: unknown): string | undefined => (typeof value === "string" && value !== "" ? value : undefined);

/** A favourite's image: its logo, else the record's own image fields. */
export function favoriteImage(favorite: Favorite): string | undefined {
  return textOf(favorite.logo) ?? textOf(favorite.stream_icon) ?? textOf(favorite.poster) ?? textOf(favorite.cover);
}

export interface ImageSources {
  channels: readonly ChannelRecord[];
  movies: readonly MovieRecord[];
  series: readonly SeriesRecord[];
  favorites: readonly Favorite[];
}

/** A history entry's image: its logo, else the store's record, else the favourite's logo. */
export function historyImage(entry: HistoryEntry, sources: ImageSources): string | undefined {
  const own = textOf(entry.logo);
  if (own) return own;
  const id = String(entry.itemId);
  let stored: string | undefined;
  if (entry.type === "channel") {
    const channel = sources.channels.find((c) => String(c.id) === id || String(c.stream_id) === id);
    stored = channel && (textOf(channel.logo) ?? textOf(channel.stream_icon));
  } else if (entry.type === "movie") {
    const movie = sources.movies.find((m) => String(m.stream_id) === id);
    stored = movie && (textOf(movie.poster) ?? textOf(movie.stream_icon));
  } else {
    stored = textOf(sources.series.find((s) => String(s.series_id) === id)?.cover);
  }
  if (stored) return stored;
  const favorite = sources.favorites.find((f) => f.type === entry.type && String(f.itemId) === id);
  return textOf(favorite?.logo);
}

// Lengths assumed when the player reported none, so that the bar still says
// roughly how far in the user is.
const ASSUMED_SECONDS: Record<ContentKind, number> = { channel: 0, movie: 2 * 3600, series: 45 * 60 };
const ASSUMED_SHARE_CAP = 0.95;

/** How far the history card's bar fills (0 to 1); 0 draws no bar. */
export function progressShare(entry: HistoryEntry): number {
  const position = entry.resumePosition ?? entry.progress ?? 0;
  if (!(position > 0)) return 0;
  if (typeof entry.duration === "number" && entry.duration > 0) return Math.min(1, position / entry.duration);
  const assumed = ASSUMED_SECONDS[entry.type];
  return assumed > 0 ? Math.min(ASSUMED_SHARE_CAP, position / assumed) : 0;
}

/** The card's date and time of watching: the local date, and hour and minute in two digits. */
export function watchedAtText(watchedAt: string): string {
  const at = new Date(watchedAt);
  if (Number.isNaN(at.getTime())) return "";
  const time = at.toLocaleTimeString(undefined, { hour: "2-digit", minute: "2-digit" });
  return `${at.toLocaleDateString()} ${time}`;
}
