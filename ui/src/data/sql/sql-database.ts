// A database of the shell's SQL facility as one handle (SQLite files opened
// by name, "sqlite:<file>"); failures become errors with the facility's text.
import { sql, type ExecuteResult, type SqlValue } from "../../shell";

export type { ExecuteResult, SqlValue };

export interface SqlDatabase {
  readonly name: string;
  execute(query: string, values?: SqlValue[]): Promise<ExecuteResult>;
  select<Row = Record<string, unknown>>(query: string, values?: SqlValue[]): Promise<Row[]>;
  /**
   * Up to `length` bytes from `offset` of one TEXT or BLOB cell, read without
   * loading the whole value (empty at or past its end): a cell of tens of
   * megabytes is read a piece at a time.
   */
  readRange(table: string, column: string, rowid: number, offset: number, length: number): Promise<Uint8Array>;
  close(): Promise<void>;
}

/** Failures of the facility arrive as texts; make them errors with that text. */
function asError(failure: unknown): Error {
  return failure instanceof Error ? failure : new Error(String(failure));
}

async function call<T>(run: () => Promise<T>): Promise<T> {
  try {
    return await run();
  } catch (failure) {
    throw asError(failure);
  }
}

export async function loadDatabase(name: string): Promise<SqlDatabase> {
  const handle = await call(() => sql.load(name));
  const db = typeof handle === "string" && handle ? handle : name;
  return {
    name: db,
    execute: (query, values = []) => call(() => sql.execute(db, query, values)),
    select: <Row>(query: string, values: SqlValue[] = []) => call(() => sql.select<Row>(db, query, values)),
    readRange: (table, column, rowid, offset, length) =>
      call(() => sql.readRange(db, table, column, rowid, offset, length)),
    close: async () => {
      await call(() => sql.close(db));
    },
  };
}

/** Closes every open database (the guide's availability test calls it without a name). */
export async function closeAllDatabases(): Promise<void> {
  await call(() => sql.close());
}
