// Movie and series details from the OMDb service, kept in the clear for 30 days.
import { loadDatabase, type SqlDatabase } from "../sql/sql-database";
import { text } from "../../lib/text";

export const OMDB_DB = "sqlite:zozedivure_omdb.db";
const TAG = "[OMDb SQLite]";
export const OMDB_VALIDITY_MS = 30 * 24 * 60 * 60 * 1000;

export type OmdbAnswer = Record<string, unknown> & { imdbID?: string };

let opening: Promise<SqlDatabase> | null = null;

function openOnce(): Promise<SqlDatabase> {
  opening ??= (async () => {
    const db = await loadDatabase(OMDB_DB);
    await db.execute(`CREATE TABLE IF NOT EXISTS omdb_cache (
      imdb_id TEXT PRIMARY KEY,
      title TEXT NOT NULL,
      year TEXT,
      type TEXT,
      poster TEXT,
      rating TEXT,
      plot TEXT,
      genre TEXT,
      director TEXT,
      actors TEXT,
      runtime TEXT,
      raw_json TEXT NOT NULL,
      cached_at INTEGER NOT NULL
    )`);
    await db.execute("CREATE INDEX IF NOT EXISTS idx_omdb_cached_at ON omdb_cache(cached_at)");
    await db.execute("CREATE INDEX IF NOT EXISTS idx_omdb_type ON omdb_cache(type)");
    return db;
  })();
  opening.catch(() => (opening = null));
  return opening;
}

export function resetOmdbCacheHandle(): void {
  opening = null;
}

export const omdbCache = {
  async save(answer: OmdbAnswer, now = Date.now()): Promise<void> {
    if (!answer?.imdbID) return;
    try {
      const db = await openOnce();
      await db.execute(
        `INSERT OR REPLACE INTO omdb_cache
          (imdb_id, title, year, type, poster, rating, plot, genre, director, actors, runtime, raw_json, cached_at)
          VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`,
        [
          text(answer.imdbID),
          text(answer.Title),
          text(answer.Year),
          text(answer.Type),
          text(answer.Poster),
          text(answer.imdbRating),
          text(answer.Plot),
          text(answer.Genre),
          text(answer.Director),
          text(answer.Actors),
          text(answer.Runtime),
          JSON.stringify(answer),
          now,
        ],
      );
    } catch (error) {
      console.error(`${TAG} Failed to save:`, error);
    }
  },

  async clearAll(): Promise<void> {
    const db = await openOnce();
    await db.execute("DELETE FROM omdb_cache");
  },

  async get(imdbId: string, now = Date.now()): Promise<OmdbAnswer | null> {
    try {
      const db = await openOnce();
      const rows = await db.select<{ raw_json: string }>(
        "SELECT raw_json FROM omdb_cache WHERE imdb_id = ? AND cached_at > ?",
        [imdbId, now - OMDB_VALIDITY_MS],
      );
      return rows[0] ? (JSON.parse(rows[0].raw_json) as OmdbAnswer) : null;
    } catch (error) {
      console.error(`${TAG} Failed to read:`, error);
      return null;
    }
  },
};
