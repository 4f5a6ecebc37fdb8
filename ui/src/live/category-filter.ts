// Which categories the panel shows: the one visibility rule, then the guide's
// auto-load names.
import { isLiveCategoryHidden, type VisibilityRules } from "../frame/content-visibility";

export interface LiveCategory {
  id: string;
  name: string;
}

/** The live view's flat form of the visibility rule. */
export interface LiveFilterRules {
  hiddenCategories: readonly string[];
  hiddenChannels?: readonly string[];
  lockedCategories: readonly string[];
  parentalLocked: boolean;
}

export interface CategoryFilterRules extends LiveFilterRules {
  /** Category names the user picked for guide loading; empty means all. */
  autoLoadNames: readonly string[];
}

export function visibilityOf(rules: LiveFilterRules): VisibilityRules {
  return {
    filters: {
      hiddenCategories: [...rules.hiddenCategories],
      hiddenVodCategories: [],
      hiddenSeriesCategories: [],
      hiddenChannels: [...(rules.hiddenChannels ?? [])],
    },
    lockedCategories: rules.lockedCategories,
    isParentalLocked: rules.parentalLocked,
  };
}

export function filterCategories(categories: readonly LiveCategory[], rules: CategoryFilterRules): LiveCategory[] {
  const visibility = visibilityOf(rules);
  const visible = categories.filter((c) => !isLiveCategoryHidden(visibility, c.id, c.name));
  if (rules.autoLoadNames.length === 0) return visible;
  const wanted = new Set(rules.autoLoadNames);
  const picked = visible.filter((c) => wanted.has(c.name));
  return picked.length > 0 ? picked : visible;
}
