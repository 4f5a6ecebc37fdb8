// SQL facility commands backed by sql.js, for tests through the fake bridge.
import initSqlJs, { type SqlJsStatic } from "sql.js";
import type { CommandHandler } from "./fake-bridge";
import { sqlHandlersWith, type SqlFiles } from "./sql-handlers";

export type { SqlFiles } from "./sql-handlers";

let sqlJs: Promise<SqlJsStatic> | null = null;

export async function sqlHandlers(files: SqlFiles = new Map()): Promise<Record<string, CommandHandler>> {
  sqlJs ??= initSqlJs();
  return sqlHandlersWith(await sqlJs, files);
}
