// Which category and channel the view picks by itself.
import type { LiveCategory } from "./category-filter";
import type { LiveChannel } from "./live-channel";

export const FAVORITES_ID = "favorites";
export const RECENT_ID = "recent";

/**
 * After a load: keep a still-valid selection, else the favourites when the
 * user has any, else the first category. Null when nothing should change.
 */
export function autoSelectCategory(
  categories: readonly LiveCategory[],
  selected: string | null,
  hasChannelFavorites: boolean,
): string | null {
  if (categories.length === 0) return null;
  if (selected === FAVORITES_ID || (selected && categories.some((c) => c.id === selected))) return selected;
  if (hasChannelFavorites) return FAVORITES_ID;
  return categories[0].id;
}

/** "Try Another Channel": the next one in the list, wrapping round; null when it would be the same. */
export function nextChannel(list: readonly LiveChannel[], current: LiveChannel | null): LiveChannel | null {
  if (list.length === 0) return null;
  const at = current ? list.findIndex((c) => c.id === current.id) : -1;
  const next = list[(at + 1) % list.length];
  return current && next.id === current.id ? null : next;
}

/** The mini guide's channels: 25 either side of the current one, else the first 50. */
export function miniGuideWindow(list: readonly LiveChannel[], current: LiveChannel | null): LiveChannel[] {
  const at = current ? list.findIndex((c) => c.id === current.id) : -1;
  if (at < 0) return list.slice(0, 50);
  return list.slice(Math.max(0, at - 25), at + 26);
}

export function matchesSearch(name: string, search: string): boolean {
  return name.toLowerCase().includes(search.trim().toLowerCase());
}
