import { useMemo } from "react";
import { activeFilters, type ActiveFilters } from "./active-filters";
import { appStore, useAppStore } from "./app-store";

/** The active playlist's hidden lists and the filter actions bound to it. */
export function useActiveFilters(): ActiveFilters {
  const activeId = useAppStore((s) => s.activePlaylistId);
  const filters = useAppStore((s) => s.contentFilters);
  // Recomputed only when the active playlist or the filters change.
  return useMemo(
    () => activeFilters({ ...appStore.getState(), activePlaylistId: activeId, contentFilters: filters }),
    [activeId, filters],
  );
}
