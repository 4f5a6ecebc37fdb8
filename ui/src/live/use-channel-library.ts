// The source's channel favourites and the channel history, and their writes.
import { useCallback, useMemo } from "react";
import { appStore, useAppStore } from "../state/app-store";
import { favoriteOf, favoritesOfSource } from "../state/favorites";
import { entriesOfSource } from "../state/history";
import type { LiveChannel } from "./live-channel";
import { libraryItemOf } from "./live-records";

export function useChannelLibrary(playlistId: string | undefined) {
  const favorites = useAppStore((s) => s.favorites);
  const recentlyWatched = useAppStore((s) => s.recentlyWatched);

  const channelFavorites = useMemo(() => favoritesOfSource(favorites, "channel", playlistId), [favorites, playlistId]);
  // Only this source's: another source's channel may share the item id.
  const channelHistory = useMemo(
    () => entriesOfSource(recentlyWatched, playlistId ?? null).filter((e) => e.type === "channel"),
    [recentlyWatched, playlistId],
  );

  const isFavorite = useCallback(
    (channel: LiveChannel) => channelFavorites.some((f) => f.itemId === channel.id),
    [channelFavorites],
  );

  return { channelFavorites, channelHistory, isFavorite };
}

export function toggleFavoriteChannel(channel: LiveChannel): void {
  const state = appStore.getState();
  const favorite = favoriteOf(state.favorites, "channel", channel.id, state.activePlaylistId);
  if (favorite) state.removeFavorite(favorite.id);
  else state.addFavorite(libraryItemOf(channel));
}

export function recordWatched(channel: LiveChannel): void {
  appStore.getState().addToRecentlyWatched(libraryItemOf(channel));
}
