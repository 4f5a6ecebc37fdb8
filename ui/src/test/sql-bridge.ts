// SQL facility commands answered by real SQLite (sql.js), for tests of code
// that keeps data in the shell's databases. Databases live in the given map,
// so a test can "restart" the interface and find its files again.
import initSqlJs, { type Database, type SqlJsStatic, type SqlValue } from "sql.js";
import type { CommandHandler } from "./fake-bridge";

let sqlJs: Promise<SqlJsStatic> | null = null;

export type SqlFiles = Map<string, Database>;

/** `$1`-style parameters are positional in the shell; SQLite reads `?1` that way. */
function positional(query: string): string {
  return query.replace(/\$(\d+)/g, "?$1");
}

function bindable(values: unknown): SqlValue[] {
  return (Array.isArray(values) ? values : []).map((v) => (typeof v === "boolean" ? Number(v) : (v as SqlValue)));
}

export async function sqlHandlers(files: SqlFiles = new Map()): Promise<Record<string, CommandHandler>> {
  sqlJs ??= initSqlJs();
  const SQL = await sqlJs;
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
    "plugin:sql|close": () => null,
  };
}
