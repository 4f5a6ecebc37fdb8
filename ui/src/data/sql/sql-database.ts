// The shell's SQL facility: SQLite files opened by name ("sqlite:<file>").
import { invoke } from "../../bridge";

export type SqlValue = string | number | null | boolean;

export interface ExecuteResult {
  rowsAffected: number;
  lastInsertId: number;
}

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

async function call<T>(command: string, args: Record<string, unknown>): Promise<T> {
  try {
    return await invoke<T>(command, args);
  } catch (failure) {
    throw asError(failure);
  }
}

export async function loadDatabase(name: string): Promise<SqlDatabase> {
  const handle = await call<string>("plugin:sql|load", { db: name });
  const db = typeof handle === "string" && handle ? handle : name;
  return {
    name: db,
    async execute(query, values = []) {
      const [rowsAffected, lastInsertId] = await call<[number, number]>("plugin:sql|execute", { db, query, values });
      return { rowsAffected, lastInsertId };
    },
    select: <Row>(query: string, values: SqlValue[] = []) => call<Row[]>("plugin:sql|select", { db, query, values }),
    readRange: (table, column, rowid, offset, length) =>
      call<Uint8Array>("plugin:sql|read_range", { db, table, column, rowid, offset, length }),
    close: () => call<void>("plugin:sql|close", { db }),
  };
}

/** Closes every open database (the guide's availability test calls it without a name). */
export function closeAllDatabases(): Promise<void> {
  return call<void>("plugin:sql|close", {});
}
