// The legacy content cache: an older table of the same lists, read as a
// fallback and cleared; never written any more.
import { CONTENT_CACHE_PASSPHRASE } from "../../config/build-settings";
import { loadDatabase, type SqlDatabase } from "../sql/sql-database";
import { decipherList } from "./list-codec";

export const CONTENT_DB = "sqlite:zozedivure_content.db";
const TAG = "[Content SQLite]";
const OPEN_LIMIT_MS = 5_000;

export type ContentType = "channels" | "movies" | "series";

let opening: Promise<SqlDatabase> | null = null;

function openOnce(): Promise<SqlDatabase> {
  opening ??= (async () => {
    let timer: ReturnType<typeof setTimeout> | undefined;
    const limit = new Promise<never>((_, reject) => {
      timer = setTimeout(() => reject(new Error("Database.load() timed out after 5 seconds")), OPEN_LIMIT_MS);
    });
    try {
      const db = await Promise.race([loadDatabase(CONTENT_DB), limit]);
      await db.execute(`CREATE TABLE IF NOT EXISTS content_cache (
        id TEXT PRIMARY KEY,
        playlist_id TEXT NOT NULL,
        content_type TEXT NOT NULL,
        encrypted_data TEXT NOT NULL,
        item_count INTEGER NOT NULL,
        cached_at INTEGER NOT NULL,
        UNIQUE(playlist_id, content_type)
      )`);
      await db.execute("CREATE INDEX IF NOT EXISTS idx_playlist_type ON content_cache(playlist_id, content_type)");
      return db;
    } finally {
      clearTimeout(timer);
    }
  })();
  // A failed open is tried again on the next call.
  opening.catch(() => (opening = null));
  return opening;
}

/** For tests: forget the handle, as a new run would. */
export function resetContentCacheHandle(): void {
  opening = null;
}

export const contentCache = {
  async loadContent<T = unknown>(playlistId: string, contentType: ContentType): Promise<T[] | null> {
    try {
      const db = await openOnce();
      const rows = await db.select<{ encrypted_data: string }>(
        "SELECT encrypted_data FROM content_cache WHERE id = $1",
        [`${playlistId}_${contentType}`],
      );
      if (!rows[0]) return null;
      try {
        return await decipherList<T>(rows[0].encrypted_data, CONTENT_CACHE_PASSPHRASE);
      } catch (error) {
        console.error(`${TAG} Decryption failed:`, error);
        return null;
      }
    } catch (error) {
      console.error(`${TAG} Failed to load content:`, error);
      return null;
    }
  },

  async clearContent(playlistId: string): Promise<void> {
    try {
      const db = await openOnce();
      await db.execute("DELETE FROM content_cache WHERE playlist_id = $1", [playlistId]);
    } catch (error) {
      console.error(`${TAG} Failed to clear content:`, error);
      throw error;
    }
  },

  async clearAllContent(): Promise<void> {
    try {
      const db = await openOnce();
      await db.execute("DELETE FROM content_cache");
    } catch (error) {
      console.error(`${TAG} Failed to clear all content:`, error);
      throw error;
    }
  },
};
