// Which categories the panel shows.
export interface LiveCategory {
  id: string;
  name: string;
}

export interface CategoryFilterRules {
  hiddenCategories: readonly string[];
  lockedCategories: readonly string[];
  parentalLocked: boolean;
  /** Category names the user picked for guide loading; empty means all. */
  autoLoadNames: readonly string[];
}

export function filterCategories(categories: readonly LiveCategory[], rules: CategoryFilterRules): LiveCategory[] {
  const hidden = new Set(rules.hiddenCategories);
  const locked = new Set(rules.lockedCategories);
  const visible = categories.filter(
    (c) => !hidden.has(c.id) && !hidden.has(c.name) && !(rules.parentalLocked && locked.has(c.id)),
  );
  if (rules.autoLoadNames.length === 0) return visible;
  const wanted = new Set(rules.autoLoadNames);
  const picked = visible.filter((c) => wanted.has(c.name));
  return picked.length > 0 ? picked : visible;
}
