// The content filter actions bound to the active playlist, as views use them.
import { filtersOf } from "./content-filters";
import type { AppState } from "./store-types";
import type { ContentFilters } from "./types";

type Bound<F> = F extends (playlistId: string, ...rest: infer R) => void ? (...rest: R) => void : never;

export interface ActiveFilters extends ContentFilters {
  toggleCategoryVisibility: Bound<AppState["toggleCategoryVisibility"]>;
  toggleVodCategoryVisibility: Bound<AppState["toggleVodCategoryVisibility"]>;
  toggleSeriesCategoryVisibility: Bound<AppState["toggleSeriesCategoryVisibility"]>;
  hideAllCategories: Bound<AppState["hideAllCategories"]>;
  hideAllVodCategories: Bound<AppState["hideAllVodCategories"]>;
  hideAllSeriesCategories: Bound<AppState["hideAllSeriesCategories"]>;
  showAllCategories: Bound<AppState["showAllCategories"]>;
  showAllVodCategories: Bound<AppState["showAllVodCategories"]>;
  showAllSeriesCategories: Bound<AppState["showAllSeriesCategories"]>;
  hideChannel: Bound<AppState["hideChannel"]>;
  unhideChannel: Bound<AppState["unhideChannel"]>;
  clearHiddenContent: Bound<AppState["clearHiddenContent"]>;
}

const ACTIONS = [
  "toggleCategoryVisibility",
  "toggleVodCategoryVisibility",
  "toggleSeriesCategoryVisibility",
  "hideAllCategories",
  "hideAllVodCategories",
  "hideAllSeriesCategories",
  "showAllCategories",
  "showAllVodCategories",
  "showAllSeriesCategories",
  "hideChannel",
  "unhideChannel",
  "clearHiddenContent",
] as const;

/** Each bound action does nothing while no playlist is active. */
export function activeFilters(
  state: Pick<AppState, (typeof ACTIONS)[number] | "activePlaylistId" | "contentFilters">,
): ActiveFilters {
  const id = state.activePlaylistId;
  const bound = {} as Record<string, (...args: unknown[]) => void>;
  for (const name of ACTIONS) {
    const action = state[name] as (playlistId: string, ...rest: unknown[]) => void;
    bound[name] = (...rest) => {
      if (id) action(id, ...rest);
    };
  }
  return { ...filtersOf(state.contentFilters, id), ...(bound as unknown as Omit<ActiveFilters, keyof ContentFilters>) };
}
