// This week's trending movies and shows from TMDB, fetched by the core (the
// page's own fetch would depend on TMDB's cross-origin headers). Without a
// key nothing is asked; any failure gives an empty list.

export type TrendingKind = "movie" | "tv";

export interface TrendingEntry {
  id?: number;
  title?: string;
  name?: string;
  poster_path?: string | null;
  vote_average?: number;
  release_date?: string;
  first_air_date?: string;
  media_type: TrendingKind;
  [field: string]: unknown;
}

export interface TmdbDeps {
  fetchText(url: string): Promise<string>;
  apiBase: string;
  imageBase: string;
  /** The user's key; without one nothing is asked. */
  apiKey(): string;
}

/** A TMDB (version 3) key has the form of 32 hexadecimal characters. */
export const isTmdbKey = (key: string): boolean => /^[0-9a-f]{32}$/i.test(key.trim());

const FAILURE_TEXT: Record<TrendingKind, string> = {
  movie: "[TMDB] Failed to fetch trending movies:",
  tv: "[TMDB] Failed to fetch trending TV shows:",
};

/** The poster's address at width 342, or undefined when the entry has no poster. */
export function tmdbPosterAddress(imageBase: string, posterPath: string | null | undefined): string | undefined {
  if (!posterPath) return undefined;
  return `${imageBase.replace(/\/+$/, "")}/w342/${posterPath.replace(/^\/+/, "")}`;
}

export function createTmdbClient(deps: TmdbDeps) {
  async function trending(kind: TrendingKind, window: "day" | "week" = "week"): Promise<TrendingEntry[]> {
    const key = deps.apiKey().trim();
    if (!key) return [];
    try {
      const query = new URLSearchParams({ api_key: key });
      const url = `${deps.apiBase.replace(/\/+$/, "")}/trending/${kind}/${window}?${query}`;
      const answer = JSON.parse(await deps.fetchText(url)) as { results?: unknown };
      const results = Array.isArray(answer?.results) ? (answer.results as Record<string, unknown>[]) : [];
      return results
        .filter((r) => r && typeof r === "object")
        .map((r) => ({ ...r, media_type: kind }) as TrendingEntry);
    } catch (failure) {
      // The key is part of the address: only the failure's own text is logged.
      console.error(FAILURE_TEXT[kind], failure instanceof Error ? failure.message.replaceAll(key, "***") : failure);
      return [];
    }
  }

  return {
    trendingMovies: () => trending("movie"),
    trendingShows: () => trending("tv"),
    posterAddress: (entry: TrendingEntry) => tmdbPosterAddress(deps.imageBase, entry.poster_path),
  };
}
