// The guide store: one enciphered row of programmes per playlist and channel
// in the channel cache's database. The core's guide download writes the rows;
// this module reads and deletes them. Reads log and answer an empty value.
import { GUIDE_CACHE_PASSPHRASE } from "../../config/build-settings";
import { readStoredGuide } from "../../shell";
import { SQLITE_DISABLED, errorMessage, isCacheAvailable } from "../cache/availability";
import { CHANNEL_DB } from "../cache/channel-cache";
import { loadDatabase, type SqlDatabase } from "../sql/sql-database";
import { withTimeLimit } from "../time-limit";
import { marksAgree, nameMarks } from "./name-marks";
import { nameKey } from "./text-measures";
import { normalizeChannelId, shiftProgrammes, type ProgrammeRecord } from "./programmes";

export const GUIDE_DB = CHANNEL_DB;
const TAG = "[EPG SQLite]";
const OPEN_LIMIT_MS = 5_000;
const TEST_LIMIT_MS = 2_000;
/** The fallback reads every row of the playlist, so it runs only for a few missing keys. */
const FUZZY_LIMIT = 50;

const SCHEMA = [
  `CREATE TABLE IF NOT EXISTS epg_channels (
    id TEXT PRIMARY KEY,
    playlist_id TEXT NOT NULL,
    channel_id TEXT NOT NULL,
    channel_name TEXT,
    categories TEXT,
    encrypted_data TEXT NOT NULL,
    program_count INTEGER NOT NULL,
    cached_at INTEGER NOT NULL,
    UNIQUE(playlist_id, channel_id)
  )`,
  "CREATE INDEX IF NOT EXISTS idx_channel_lookup ON epg_channels(playlist_id, channel_id)",
  "CREATE INDEX IF NOT EXISTS idx_channel_cached_at ON epg_channels(cached_at)",
  `CREATE TABLE IF NOT EXISTS epg_categories (
    id TEXT PRIMARY KEY,
    playlist_id TEXT NOT NULL,
    category TEXT NOT NULL,
    encrypted_data TEXT NOT NULL,
    channel_count INTEGER NOT NULL,
    cached_at INTEGER NOT NULL,
    UNIQUE(playlist_id, category)
  )`,
  "CREATE INDEX IF NOT EXISTS idx_playlist_category ON epg_categories(playlist_id, category)",
  "CREATE INDEX IF NOT EXISTS idx_cached_at ON epg_categories(cached_at)",
];

async function open(): Promise<SqlDatabase> {
  try {
    if (!isCacheAvailable()) throw new Error(SQLITE_DISABLED);
    const db = await withTimeLimit(loadDatabase(GUIDE_DB), OPEN_LIMIT_MS, "Database.load() timed out after 5 seconds");
    for (const statement of SCHEMA) await db.execute(statement);
    return db;
  } catch (error) {
    const message = errorMessage(error);
    console.error(`${TAG} Failed to open the guide store:`, message);
    if (message.includes("timed out")) console.warn(`${TAG} Falling back to in-memory data only`);
    throw error;
  }
}

/**
 * The programme lists of some or all of a playlist's channels, deciphered in
 * the core in one call; rows that cannot be read are left out (and logged there).
 */
async function readLists(playlistId: string, keys?: readonly string[]): Promise<Record<string, ProgrammeRecord[]>> {
  // No schema statements first: the core reads a guide that was never written as empty.
  if (!isCacheAvailable()) throw new Error(SQLITE_DISABLED);
  const lists = await readStoredGuide({
    playlistId,
    database: GUIDE_DB,
    passphrase: GUIDE_CACHE_PASSPHRASE,
    ...(keys ? { keys: [...keys] } : {}),
  });
  const out: Record<string, ProgrammeRecord[]> = {};
  for (const [key, list] of Object.entries(lists)) if (Array.isArray(list)) out[key] = list as ProgrammeRecord[];
  return out;
}

const runsOf = (text: string) => text.toLowerCase().match(/[a-z0-9]+/g) ?? [];

/**
 * Whether a stored key stands for a requested one that differs in case,
 * punctuation or extra words. Empty name keys match nothing: an empty text is
 * contained in every key and would give an unrelated channel's guide.
 */
export function keysLookAlike(wanted: string, stored: string): boolean {
  const w = nameKey(wanted);
  const s = nameKey(stored);
  // Names whose numbers, time shifts or short words differ are other channels ("Network One", "Network Three").
  if (!marksAgree(nameMarks(wanted), nameMarks(stored))) return false;
  if (w && s && (s.includes(w) || w.includes(s))) return true;
  const wantedRuns = runsOf(wanted);
  const storedRuns = runsOf(stored);
  if (wantedRuns.length === 0 || storedRuns.length === 0) return false;
  const hits = wantedRuns.filter((v) =>
    storedRuns.some((b) => (v.length > 2 && b.includes(v)) || (b.length > 2 && v.includes(b))),
  ).length;
  return hits >= Math.ceil(wantedRuns.length / 2);
}

export type GuideMap = Record<string, ProgrammeRecord[]>;

export const guideStore = {
  async isSqliteAvailable(): Promise<boolean> {
    if (!isCacheAvailable()) return false;
    try {
      const db = await withTimeLimit(loadDatabase(GUIDE_DB), TEST_LIMIT_MS, "SQLite test timeout");
      await db.close();
      return true;
    } catch (error) {
      console.error(`${TAG} ❌ SQLite not available:`, error);
      return false;
    }
  },

  /** Programmes of the requested keys; a few missing keys are looked for by name. */
  async loadChannelsEpg(playlistId: string, keys: readonly string[], shiftHours = 0): Promise<GuideMap> {
    const found: GuideMap = {};
    if (keys.length === 0) return found;
    try {
      const wanted = [...new Set(keys)];
      for (const [key, list] of Object.entries(await readLists(playlistId, wanted))) {
        found[key] = shiftProgrammes(list, shiftHours);
      }
      const missing = wanted.filter((k) => !(k in found));
      if (missing.length > 0 && missing.length < FUZZY_LIMIT) {
        const db = await open();
        // Keys first; only a matched row's programmes are read and deciphered.
        const stored = await db.select<{ channel_id: string }>(
          "SELECT channel_id FROM epg_channels WHERE playlist_id = $1",
          [playlistId],
        );
        // A row found by its own key belongs to that channel: it is no other channel's guide.
        const foundExactly = new Set(Object.keys(found));
        for (const key of missing) {
          const match = stored.find((row) => !foundExactly.has(row.channel_id) && keysLookAlike(key, row.channel_id));
          if (!match) continue;
          const list = (await readLists(playlistId, [match.channel_id]))[match.channel_id];
          if (!list) continue;
          found[key] = shiftProgrammes(list, shiftHours);
          console.log(`${TAG} ✅ Fuzzy: ${key} → ${match.channel_id}`);
        }
      }
      console.log(`${TAG} ✅ Found cached EPG for ${Object.keys(found).length}/${wanted.length} channels`);
      return found;
    } catch (error) {
      console.error(`${TAG} Failed to load channels:`, error);
      return {};
    }
  },

  async loadChannelEpg(playlistId: string, key: string, shiftHours = 0): Promise<ProgrammeRecord[] | null> {
    try {
      const list = (await readLists(playlistId, [key]))[key];
      return list ? shiftProgrammes(list, shiftHours) : null;
    } catch (error) {
      console.error(`${TAG} Failed to load channel:`, error);
      return null;
    }
  },

  /** The guide channels stored for a source (key and name), without reading their programmes. */
  async loadChannelKeys(playlistId: string): Promise<{ key: string; name: string }[]> {
    try {
      const db = await open();
      const rows = await db.select<{ channel_id: string; channel_name: string | null }>(
        "SELECT channel_id, channel_name FROM epg_channels WHERE playlist_id = $1 ORDER BY channel_id",
        [playlistId],
      );
      return rows.map((row) => ({ key: row.channel_id, name: row.channel_name ?? "" }));
    } catch (error) {
      console.error(`${TAG} Failed to list channels:`, error);
      return [];
    }
  },

  /**
   * The keys of a source's stored guide channels in the order a whole read
   * answers them, with their programme counts: enough to match channels
   * before reading any programmes.
   */
  async loadGuideKeys(playlistId: string): Promise<{ key: string; count: number }[]> {
    try {
      const db = await open();
      const rows = await db.select<{ channel_id: string; program_count: number }>(
        "SELECT channel_id, program_count FROM epg_channels WHERE playlist_id = $1 ORDER BY rowid",
        [playlistId],
      );
      return rows.map((row) => ({ key: row.channel_id, count: Number(row.program_count) || 0 }));
    } catch (error) {
      console.error(`${TAG} Failed to list channels:`, error);
      return [];
    }
  },

  /** The programme lists of exactly these keys (none looked for by name). */
  async loadLists(playlistId: string, keys: readonly string[], shiftHours = 0): Promise<GuideMap> {
    const found: GuideMap = {};
    if (keys.length === 0) return found;
    try {
      for (const [key, list] of Object.entries(await readLists(playlistId, keys))) {
        found[key] = shiftProgrammes(list, shiftHours);
      }
    } catch (error) {
      console.error(`${TAG} Failed to load channels:`, error);
    }
    return found;
  },

  async loadAllPlaylistEpg(playlistId: string, shiftHours = 0): Promise<GuideMap> {
    const found: GuideMap = {};
    try {
      for (const [key, list] of Object.entries(await readLists(playlistId))) {
        found[key] = shiftProgrammes(list, shiftHours);
      }
    } catch (error) {
      console.error(`${TAG} Failed to load playlist:`, error);
    }
    return found;
  },

  async deletePlaylist(playlistId: string): Promise<void> {
    try {
      const db = await open();
      await db.execute("DELETE FROM epg_channels WHERE playlist_id = $1", [playlistId]);
      await db.execute("DELETE FROM epg_categories WHERE playlist_id = $1", [playlistId]);
      console.log(`${TAG} Deleted guide of playlist ${playlistId}`);
    } catch (error) {
      console.error(`${TAG} Failed to delete playlist:`, error);
      throw error;
    }
  },

  async clearAll(): Promise<void> {
    try {
      const db = await open();
      await db.execute("DELETE FROM epg_channels");
      await db.execute("DELETE FROM epg_categories");
      console.log(`${TAG} Cleared all guide data`);
    } catch (error) {
      console.error(`${TAG} Failed to clear all:`, error);
      throw error;
    }
  },

  normalizeChannelId,
};

/** The live view's entry point: the programmes of a category's channels by channel key. */
export async function loadEpgForChannels(
  playlistId: string | null | undefined,
  channels: readonly Record<string, unknown>[],
  shiftHours = 0,
): Promise<GuideMap> {
  if (!playlistId || channels.length === 0) {
    console.log("[EPG Loader] No playlist or channels provided");
    return {};
  }
  try {
    return await guideStore.loadChannelsEpg(playlistId, channels.map(normalizeChannelId), shiftHours);
  } catch (error) {
    console.error("[EPG Loader] Failed to load EPG:", error);
    return {};
  }
}
