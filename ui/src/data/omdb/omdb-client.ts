// Movie details from the OMDb service, fetched by the core. Lookups by IMDb
// id are kept in the OMDb cache for 30 days; lookups by title in memory.
import { OMDB_VALIDITY_MS, type OmdbAnswer } from "../cache/omdb-cache";

const TAG = "[OMDb]";

export interface OmdbDeps {
  fetchText(url: string): Promise<string>;
  cache: {
    get(imdbId: string, now?: number): Promise<OmdbAnswer | null>;
    save(answer: OmdbAnswer, now?: number): Promise<void>;
  };
  baseUrl: string;
  /** The user's key; without one nothing is asked. */
  apiKey(): string;
  now(): number;
}

export interface OmdbQuery {
  imdbId?: string | null;
  title?: string | null;
  year?: string | number | null;
  type?: "movie" | "series" | "episode" | null;
  plot?: "short" | "full";
}

/** An OMDb key has the form of 8 hexadecimal characters. */
export const isOmdbKey = (key: string): boolean => /^[0-9a-f]{8}$/i.test(key.trim());

/** "tt" and digits: the id itself, else the first such run inside it. */
export function imdbIdOf(value: string | null | undefined): string | null {
  if (!value) return null;
  const text = value.trim();
  if (/^tt\d+$/.test(text)) return text;
  return /tt\d+/.exec(text)?.[0] ?? null;
}

/** "Heat (1995)" → title "Heat", year "1995"; other titles unchanged. */
export function splitTitleYear(title: string): { title: string; year: string | null } {
  const match = /^(.*?)\s*\((\d{4})\)\s*$/.exec(title);
  return match && match[1] ? { title: match[1], year: match[2] } : { title: title.trim(), year: null };
}

export const titleCacheKey = (title: string, year: string | null, type: string | null, plot: string) =>
  ["title", title, year ?? "any", type ?? "any", plot].join(":");

export function createOmdbClient(deps: OmdbDeps) {
  const titles = new Map<string, { record: OmdbAnswer; at: number }>();

  async function ask(params: Record<string, string>): Promise<OmdbAnswer | null> {
    const query = new URLSearchParams({ apikey: deps.apiKey().trim(), ...params });
    const separator = deps.baseUrl.includes("?") ? "&" : "?";
    const answer = JSON.parse(await deps.fetchText(`${deps.baseUrl}${separator}${query}`)) as OmdbAnswer;
    return answer?.Response === "True" ? answer : null;
  }

  async function byId(imdbId: string, plot: string): Promise<OmdbAnswer | null> {
    try {
      const cached = await deps.cache.get(imdbId, deps.now());
      if (cached) return cached;
    } catch (error) {
      console.warn(`${TAG} Cache read failed:`, error);
    }
    try {
      const answer = await ask({ i: imdbId, plot });
      if (answer) await deps.cache.save(answer, deps.now()).catch(() => {});
      return answer;
    } catch (error) {
      console.warn(`${TAG} Failed to fetch by IMDb ID:`, String(error));
      return null;
    }
  }

  async function byTitle(title: string, year: string | null, type: string | null, plot: string) {
    const key = titleCacheKey(title, year, type, plot);
    const kept = titles.get(key);
    if (kept && deps.now() - kept.at < OMDB_VALIDITY_MS) return kept.record;
    try {
      const params: Record<string, string> = { t: title, plot };
      if (year) params.y = year;
      if (type) params.type = type;
      const answer = await ask(params);
      if (answer) titles.set(key, { record: answer, at: deps.now() });
      return answer;
    } catch (error) {
      console.warn(`${TAG} Failed to fetch by title:`, String(error));
      return null;
    }
  }

  return {
    /** By IMDb id when there is one, else by title (a trailing "(1999)" gives the year). */
    async smartFetch(query: OmdbQuery): Promise<OmdbAnswer | null> {
      if (!deps.apiKey().trim()) return null;
      const plot = query.plot ?? "short";
      const id = imdbIdOf(query.imdbId);
      if (id) {
        const hit = await byId(id, plot);
        if (hit) return hit;
      }
      if (!query.title) return null;
      const split = splitTitleYear(query.title);
      const year = query.year ? String(query.year) : split.year;
      return byTitle(split.title, year, query.type ?? null, plot);
    },
  };
}

export type OmdbClient = ReturnType<typeof createOmdbClient>;
