// The parental lock's rule for a list drawn by React: the same answer as the
// store's `mayOpen`, drawn again whenever the lock, the locked categories or
// the active source's lists change.
import { useCallback } from "react";
import { useAppStore } from "./app-store";
import { mayOpen, type AccessSubject } from "./content-access";

export function useMayOpen(): (item: AccessSubject) => boolean {
  const isParentalLocked = useAppStore((s) => s.isParentalLocked);
  const lockedCategories = useAppStore((s) => s.lockedCategories);
  const activePlaylistId = useAppStore((s) => s.activePlaylistId);
  const channels = useAppStore((s) => s.channels);
  const movies = useAppStore((s) => s.movies);
  const series = useAppStore((s) => s.series);
  return useCallback(
    (item: AccessSubject) =>
      mayOpen(item, { isParentalLocked, lockedCategories, activePlaylistId, channels, movies, series }),
    [isParentalLocked, lockedCategories, activePlaylistId, channels, movies, series],
  );
}
