// Per-playlist hidden categories and channels.
import { emptyFilters } from "./defaults";
import type { ContentFilters } from "./types";

export type HiddenList = keyof ContentFilters;

export function filtersOf(all: Record<string, ContentFilters>, playlistId: string | null | undefined): ContentFilters {
  if (!playlistId) return emptyFilters();
  return all[playlistId] ?? emptyFilters();
}

export function withList(
  all: Record<string, ContentFilters>,
  playlistId: string,
  list: HiddenList,
  change: (current: string[]) => string[],
): Record<string, ContentFilters> {
  const current = filtersOf(all, playlistId);
  return { ...all, [playlistId]: { ...current, [list]: change(current[list]) } };
}

export const toggled = (value: string) => (current: string[]) =>
  current.includes(value) ? current.filter((v) => v !== value) : [...current, value];

export const unionWith = (values: string[]) => (current: string[]) => Array.from(new Set([...current, ...values]));
