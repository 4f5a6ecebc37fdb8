// What every list leaves out: hidden categories and channels of the active
// source, and, while the parental lock is on, locked categories.
import type { ContentFilters } from "../state/types";
import { text } from "../lib/text";

export interface VisibilityRules {
  filters: ContentFilters;
  lockedCategories: readonly string[];
  isParentalLocked: boolean;
}

function isLocked(rules: VisibilityRules, categoryId: string): boolean {
  return rules.isParentalLocked && rules.lockedCategories.includes(categoryId);
}

/** A live category is hidden by its id, or (Xtream) by its name, or locked by its id. */
export function isLiveCategoryHidden(rules: VisibilityRules, categoryId: unknown, categoryName?: unknown): boolean {
  const id = text(categoryId);
  const hidden = rules.filters.hiddenCategories;
  return (
    hidden.includes(id) || (categoryName !== undefined && hidden.includes(text(categoryName))) || isLocked(rules, id)
  );
}

export function isMovieCategoryHidden(rules: VisibilityRules, categoryId: unknown): boolean {
  const id = text(categoryId);
  return rules.filters.hiddenVodCategories.includes(id) || isLocked(rules, id);
}

export function isSeriesCategoryHidden(rules: VisibilityRules, categoryId: unknown): boolean {
  const id = text(categoryId);
  return rules.filters.hiddenSeriesCategories.includes(id) || isLocked(rules, id);
}

export function isChannelHidden(
  rules: VisibilityRules,
  channelId: unknown,
  categoryId: unknown,
  categoryName?: unknown,
): boolean {
  return (
    rules.filters.hiddenChannels.includes(text(channelId)) || isLiveCategoryHidden(rules, categoryId, categoryName)
  );
}
