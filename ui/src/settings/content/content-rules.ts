// The content manager's rules: which categories a kind lists, how the list is
// narrowed, and which channels count as duplicates of each other.
import { text } from "../../lib/text";
import type { ChannelRecord, ContentFilters } from "../../state/types";

export type ContentKind = "live" | "movies" | "series";

export interface ManagedCategory {
  id: string;
  name: string;
}

export type ShownFilter = "all" | "visible" | "hidden";

export const HIDDEN_LIST: Record<ContentKind, keyof ContentFilters> = {
  live: "hiddenCategories",
  movies: "hiddenVodCategories",
  series: "hiddenSeriesCategories",
};

/** A provider's categories in its order, ids as text. */
export function providerCategories(raw: readonly Record<string, unknown>[]): ManagedCategory[] {
  return raw.map((c) => ({ id: text(c.category_id), name: text(c.category_name) }));
}

/** Without a provider: the distinct values of the store's list, sorted. */
export function storeCategories(kind: ContentKind, items: readonly Record<string, unknown>[]): ManagedCategory[] {
  const valueOf =
    kind === "live"
      ? (item: Record<string, unknown>) => text(item.group) || text(item.category_name) || "General"
      : (item: Record<string, unknown>) => text(item.category_id) || "General";
  const values = Array.from(new Set(items.map(valueOf))).sort((a, b) => a.localeCompare(b));
  return values.map((v) => ({ id: v, name: v }));
}

/**
 * Live categories are recorded by id or (M3U) group name, so a category counts
 * as hidden by either; movies and series by id only.
 */
export function isManagedHidden(kind: ContentKind, category: ManagedCategory, hidden: readonly string[]): boolean {
  return hidden.includes(category.id) || (kind === "live" && !!category.name && hidden.includes(category.name));
}

export function shownCategories(
  kind: ContentKind,
  categories: readonly ManagedCategory[],
  hidden: readonly string[],
  filter: ShownFilter,
  search: string,
): ManagedCategory[] {
  const needle = search.trim().toLowerCase();
  return categories.filter((c) => {
    const isHidden = isManagedHidden(kind, c, hidden);
    if (filter === "visible" && isHidden) return false;
    if (filter === "hidden" && !isHidden) return false;
    return !needle || (c.name || c.id).toLowerCase().includes(needle);
  });
}

/** Live categories left after hiding, as the prompt after "Hide All"/"Show All" counts them. */
export function visibleCount(categories: readonly ManagedCategory[], hidden: readonly string[]): number {
  return categories.filter((c) => !isManagedHidden("live", c, hidden)).length;
}

// Quality words as whole words, wherever they stand in the name.
const QUALITY_WORDS = /(?<![\p{L}\p{N}_])(?:hd|fhd|4k|sd|hevc|h\.265)(?![\p{L}\p{N}_])/gu;

/** Names that differ only in quality words, punctuation, case or spacing share a key. */
export function duplicateKey(name: string): string {
  return name
    .toLowerCase()
    .replace(QUALITY_WORDS, "")
    .replace(/[^\p{L}\p{N}_\s]/gu, "")
    .replace(/\s+/g, " ")
    .trim();
}

export interface DuplicateSet {
  name: string;
  channels: ChannelRecord[];
}

/** Sets of more than one channel sharing a key (of at least 2 characters), named after their first channel. */
export function findDuplicates(channels: readonly ChannelRecord[]): DuplicateSet[] {
  const groups = new Map<string, ChannelRecord[]>();
  for (const channel of channels) {
    const key = duplicateKey(text(channel.name));
    if (key.length < 2) continue;
    const group = groups.get(key);
    if (group) group.push(channel);
    else groups.set(key, [channel]);
  }
  return Array.from(groups.values())
    .filter((g) => g.length > 1)
    .map((g) => ({ name: text(g[0].name), channels: g }));
}

/** Every channel of every set but the first, by the id the filters record. */
export function duplicatesToHide(sets: readonly DuplicateSet[]): string[] {
  return sets.flatMap((s) => s.channels.slice(1).map((c) => text(c.stream_id ?? c.id)));
}
