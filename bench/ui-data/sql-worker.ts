// The core's SQL facility for the benchmark: sql.js on its own thread, as the
// real core runs SQLite outside the web view's main thread.
import { createRequire } from "node:module";
import { resolve } from "node:path";
import { parentPort, workerData } from "node:worker_threads";
import type { SqlJsStatic } from "sql.js";
import { sqlHandlersWith } from "../../ui/src/test/sql-handlers";

const initSqlJs = createRequire(resolve(workerData.root as string, "ui/package.json"))("sql.js") as () => Promise<SqlJsStatic>;
const handlers = sqlHandlersWith(await initSqlJs(), new Map());

// sql.js has no incremental blob reads (the core uses SQLite's): keep the cell
// of the last range read until anything else runs, so that reading a cell in
// ranges costs one read of it, as in the core.
const readRange = handlers["plugin:sql|read_range"];
let cell: { key: string; bytes: Uint8Array } | null = null;
handlers["plugin:sql|read_range"] = (args) => {
  const key = JSON.stringify([args.db, args.table, args.column, args.rowid]);
  if (cell?.key !== key) {
    cell = { key, bytes: readRange({ ...args, offset: 0, length: 2 ** 31 }) as Uint8Array };
  }
  return cell.bytes.subarray(Number(args.offset), Number(args.offset) + Number(args.length));
};
for (const name of Object.keys(handlers)) {
  if (name === "plugin:sql|read_range") continue;
  const handler = handlers[name];
  handlers[name] = (args) => {
    cell = null;
    return handler(args);
  };
}

parentPort!.on("message", ({ id, name, body }: { id: number; name: string; body: string }) => {
  try {
    const result = handlers[name](JSON.parse(body));
    // Handed over as bytes (moved, not copied), as the core answers the web view.
    const binary = result instanceof Uint8Array;
    const bytes = binary ? result.slice() : new TextEncoder().encode(JSON.stringify(result ?? null));
    parentPort!.postMessage({ id, ok: true, binary, bytes }, [bytes.buffer]);
  } catch (error) {
    parentPort!.postMessage({ id, ok: false, bytes: new TextEncoder().encode(String(error)) });
  }
});
