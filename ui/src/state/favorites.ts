// Which favourites belong to a source, and which one an item of it stands for.
import type { Favorite } from "./types";

/**
 * True when the favourite was kept in this source (or, before favourites
 * carried their source, for every source). Item ids are only unique within
 * a source: M3U ids are positions, and two panels may share stream ids.
 */
export const isFavoriteOfSource = (favorite: Favorite, playlistId: string | null | undefined): boolean =>
  !favorite.playlistId || favorite.playlistId === playlistId;

/** The favourites of one kind that belong to the source, in the user's order. */
export function favoritesOfSource(
  favorites: readonly Favorite[],
  type: string,
  playlistId: string | null | undefined,
): Favorite[] {
  return favorites.filter((f) => f.type === type && isFavoriteOfSource(f, playlistId));
}

/** The favourite of this item in the given source (ids compared by identity). */
export function favoriteOf(
  favorites: readonly Favorite[],
  type: string,
  itemId: string | number,
  playlistId: string | null,
): Favorite | undefined {
  return favorites.find((f) => f.type === type && f.itemId === itemId && isFavoriteOfSource(f, playlistId));
}
