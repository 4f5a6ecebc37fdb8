// The channel cache: each playlist's channel, movie and series lists, one
// enciphered row per playlist and kind, in the guide's database file.
import { CHANNEL_CACHE_PASSPHRASE } from "../../config/build-settings";
import type { ChannelRecord, MovieRecord, SeriesRecord } from "../../state/types";
import { loadDatabase, type SqlDatabase } from "../sql/sql-database";
import { SQLITE_DISABLED, errorMessage, isCacheAvailable } from "./availability";
import { readLargeText, replaceRow } from "./large-rows";
import { decipherList, encipherListPieces } from "./list-codec";

export const CHANNEL_DB = "sqlite:zozedivure_epg.db";
const TAG = "[Channel SQLite]";

type Kind = "channels" | "movies" | "series";
const COUNT_COLUMN: Record<Kind, string> = { channels: "channel_count", movies: "movie_count", series: "series_count" };

const SCHEMA = [
  ...(Object.keys(COUNT_COLUMN) as Kind[]).map(
    (kind) => `CREATE TABLE IF NOT EXISTS ${kind} (
      playlist_id TEXT PRIMARY KEY,
      encrypted_data TEXT NOT NULL,
      ${COUNT_COLUMN[kind]} INTEGER NOT NULL,
      cached_at INTEGER NOT NULL
    )`,
  ),
  "CREATE INDEX IF NOT EXISTS idx_channels_playlist ON channels(playlist_id)",
];

async function open(): Promise<SqlDatabase> {
  if (!isCacheAvailable()) throw new Error(SQLITE_DISABLED);
  const db = await loadDatabase(CHANNEL_DB);
  for (const statement of SCHEMA) await db.execute(statement);
  return db;
}

const isUnavailable = (error: unknown) => errorMessage(error) === SQLITE_DISABLED;

async function saveList(kind: Kind, playlistId: string, list: readonly unknown[]): Promise<void> {
  const db = await open();
  const count = COUNT_COLUMN[kind];
  const encrypted = await encipherListPieces(list, CHANNEL_CACHE_PASSPHRASE);
  await replaceRow(db, kind, {
    playlist_id: playlistId,
    encrypted_data: encrypted,
    [count]: list.length,
    cached_at: Date.now(),
  });
  const rows = await db.select<Record<string, number>>(`SELECT ${count} FROM ${kind} WHERE playlist_id = $1`, [
    playlistId,
  ]);
  console.log(`${TAG} Saved ${kind} for playlist ${playlistId}: ${rows[0]?.[count] ?? 0} items`);
}

async function loadList<T>(kind: Kind, playlistId: string): Promise<T[] | null> {
  try {
    const db = await open();
    const count = COUNT_COLUMN[kind];
    const rows = await db.select<{ row_id: number; cached_at: number } & Record<string, number>>(
      `SELECT rowid AS row_id, cached_at, ${count} FROM ${kind} WHERE playlist_id = $1`,
      [playlistId],
    );
    const row = rows[0];
    if (!row) return null;
    const ageMinutes = Math.max(0, Math.floor((Date.now() - Number(row.cached_at)) / 60_000));
    console.log(
      `${TAG} Loading ${row[count]} ${kind} for playlist ${playlistId}, cached ${Math.floor(ageMinutes / 60)}h ${ageMinutes % 60}m ago`,
    );
    // The enciphered list is read in ranges: it may be tens of megabytes.
    const encrypted = await readLargeText(db, kind, "encrypted_data", row.row_id);
    try {
      return await decipherList<T>(encrypted, CHANNEL_CACHE_PASSPHRASE);
    } catch (error) {
      console.error(`${TAG} Decryption failed:`, error);
      return null;
    }
  } catch (error) {
    if (isUnavailable(error)) console.log(`${TAG} ${SQLITE_DISABLED}`);
    else console.error(`${TAG} Failed to load ${kind}:`, error);
    return null;
  }
}

export const channelCache = {
  /** Rethrows every failure except the development-mode unavailability. */
  async saveChannels(playlistId: string, channels: readonly ChannelRecord[]): Promise<void> {
    try {
      await saveList("channels", playlistId, channels);
    } catch (error) {
      if (isUnavailable(error)) {
        console.log(`${TAG} ${SQLITE_DISABLED}`);
        return;
      }
      const e = error instanceof Error ? error : new Error(String(error));
      console.error(`${TAG} ❌ SAVE FAILED AT:`, e.message, e.stack, JSON.stringify(error));
      throw e;
    }
  },
  loadChannels: (playlistId: string) => loadList<ChannelRecord>("channels", playlistId),

  async saveMovies(playlistId: string, movies: readonly MovieRecord[]): Promise<void> {
    try {
      await saveList("movies", playlistId, movies);
    } catch (error) {
      console.error(`${TAG} Failed to save movies:`, error);
    }
  },
  loadMovies: (playlistId: string) => loadList<MovieRecord>("movies", playlistId),

  async saveSeries(playlistId: string, series: readonly SeriesRecord[]): Promise<void> {
    try {
      await saveList("series", playlistId, series);
    } catch (error) {
      console.error(`${TAG} Failed to save series:`, error);
    }
  },
  loadSeries: (playlistId: string) => loadList<SeriesRecord>("series", playlistId),

  async deletePlaylist(playlistId: string): Promise<void> {
    try {
      const db = await open();
      for (const kind of Object.keys(COUNT_COLUMN)) {
        await db.execute(`DELETE FROM ${kind} WHERE playlist_id = $1`, [playlistId]);
      }
      console.log(`${TAG} Deleted cached content of playlist ${playlistId}`);
    } catch (error) {
      console.error(`${TAG} Failed to delete playlist:`, error);
    }
  },

  async clearAll(): Promise<void> {
    try {
      const db = await open();
      for (const kind of Object.keys(COUNT_COLUMN)) await db.execute(`DELETE FROM ${kind}`);
      console.log(`${TAG} Cleared all cached content`);
    } catch (error) {
      console.error(`${TAG} Failed to clear cache:`, error);
    }
  },
};
