// SQL facility commands answered by real SQLite (sql.js). Databases live in
// the given map, so a test can "restart" the interface and find them again.
import type { Database, SqlJsStatic, SqlValue } from "sql.js";
import { decryptText } from "../lib/crypto/openssl-aes";

export type SqlFiles = Map<string, Database>;
type Handler = (args: Record<string, unknown>) => unknown;

/** The core's read of stored guide rows: deciphered lists by channel key, unreadable rows left out. */
async function readGuide(db: Database, { playlistId, passphrase, keys }: Record<string, unknown>) {
  const wanted = Array.isArray(keys) ? new Set(keys.map(String)) : null;
  const out: Record<string, unknown> = {};
  const tables = db.exec("SELECT 1 FROM sqlite_master WHERE name = 'epg_channels'");
  if (!tables.length) return out;
  const rows = db.exec("SELECT channel_id, encrypted_data FROM epg_channels WHERE playlist_id = ? ORDER BY rowid", [
    String(playlistId),
  ]);
  for (const [key, sealed] of rows[0]?.values ?? []) {
    if (wanted && !wanted.has(String(key))) continue;
    try {
      out[String(key)] = JSON.parse(await decryptText(String(sealed), String(passphrase)));
    } catch {
      // left out, as the core does
    }
  }
  return out;
}

/** `$1`-style parameters are positional in the shell; SQLite reads `?1` that way. */
function positional(query: string): string {
  return query.replace(/\$(\d+)/g, "?$1");
}

function bindable(values: unknown): SqlValue[] {
  return (Array.isArray(values) ? values : []).map((v) => (typeof v === "boolean" ? Number(v) : (v as SqlValue)));
}

export function sqlHandlersWith(SQL: SqlJsStatic, files: SqlFiles): Record<string, Handler> {
  const database = (name: unknown) => {
    const key = String(name);
    if (!files.has(key)) throw new Error(`database ${key} is not loaded`);
    return files.get(key)!;
  };
  return {
    "plugin:sql|load": ({ db }) => {
      const key = String(db);
      if (!files.has(key)) files.set(key, new SQL.Database());
      return key;
    },
    "plugin:sql|execute": ({ db, query, values }) => {
      const handle = database(db);
      handle.run(positional(String(query)), bindable(values));
      const lastId = handle.exec("SELECT last_insert_rowid()")[0]?.values[0][0] ?? 0;
      return [handle.getRowsModified(), Number(lastId)];
    },
    "plugin:sql|select": ({ db, query, values }) => {
      const statement = database(db).prepare(positional(String(query)));
      try {
        statement.bind(bindable(values));
        const rows: Record<string, unknown>[] = [];
        while (statement.step()) rows.push(statement.getAsObject());
        return rows;
      } finally {
        statement.free();
      }
    },
    "plugin:sql|read_range": ({ db, table, column, rowid, offset, length }) => {
      const quoted = (name: unknown) => `"${String(name).replace(/"/g, '""')}"`;
      const rows = database(db).exec(`SELECT CAST(${quoted(column)} AS BLOB) FROM ${quoted(table)} WHERE rowid = ?`, [
        Number(rowid),
      ]);
      if (!rows.length) throw new Error(`no such rowid: ${rowid}`);
      const cell = (rows[0].values[0][0] as Uint8Array | null) ?? new Uint8Array(0);
      return cell.slice(Number(offset), Number(offset) + Number(length));
    },
    "plugin:sql|close": () => null,
    read_guide: (args) => {
      // The core opens a database on first use.
      const key = String(args.database);
      if (!files.has(key)) files.set(key, new SQL.Database());
      return readGuide(files.get(key)!, args);
    },
  };
}
