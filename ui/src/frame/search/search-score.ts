// Ranking of the global search: 3 for an exact name, 2 for a name that
// starts with the query, 1 for a name or group that contains it.

export const RESULTS_PER_KIND = 20;
export const MIN_QUERY_LENGTH = 2;

/** The lower-cased query to match, or null when it is too short to search. */
export function searchTerm(raw: string): string | null {
  const trimmed = raw.trim();
  return trimmed.length < MIN_QUERY_LENGTH ? null : trimmed.toLowerCase();
}

export function scoreMatch(name: string | undefined, group: string | undefined, term: string): number {
  const lowerName = (name ?? "").toLowerCase();
  if (lowerName === term) return 3;
  if (lowerName.startsWith(term)) return 2;
  if (lowerName.includes(term) || (group ?? "").toLowerCase().includes(term)) return 1;
  return 0;
}

/** Matching items, best first; equal scores keep list order. */
export function rankMatches<T>(
  items: readonly T[],
  term: string,
  nameOf: (item: T) => string | undefined,
  groupOf: (item: T) => string | undefined = () => undefined,
  limit = RESULTS_PER_KIND,
): T[] {
  const scored: { item: T; score: number; index: number }[] = [];
  items.forEach((item, index) => {
    const score = scoreMatch(nameOf(item), groupOf(item), term);
    if (score > 0) scored.push({ item, score, index });
  });
  scored.sort((a, b) => b.score - a.score || a.index - b.index);
  return scored.slice(0, limit).map((s) => s.item);
}
