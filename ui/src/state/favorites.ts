// Which favourite an item of the active source stands for.
import type { Favorite } from "./types";

/**
 * The favourite of this item in the given source (or one kept for every
 * source). Item ids are only unique within a source: M3U ids are positions.
 */
export function favoriteOf(
  favorites: readonly Favorite[],
  type: string,
  itemId: string | number,
  playlistId: string | null,
): Favorite | undefined {
  return favorites.find(
    (f) => f.type === type && f.itemId === itemId && (!f.playlistId || f.playlistId === playlistId),
  );
}
