import { createRequire } from "node:module";
import { resolve } from "node:path";
import { parentPort, workerData } from "node:worker_threads";
// ../../ui/src/test/sql-handlers.ts
/** `$1`-style parameters are positional in the shell; SQLite reads `?1` that way. */
function positional(query) {
	return query.replace(/\$(\d+)/g, "?$1");
}
function bindable(values) {
	return (Array.isArray(values) ? values : []).map((v) => typeof v === "boolean" ? Number(v) : v);
}
function sqlHandlersWith(SQL, files) {
	const database = (name) => {
		const key = String(name);
		if (!files.has(key)) throw new Error(`database ${key} is not loaded`);
		return files.get(key);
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
				const rows = [];
				while (statement.step()) rows.push(statement.getAsObject());
				return rows;
			} finally {
				statement.free();
			}
		},
		"plugin:sql|close": () => null
	};
}
const handlers = sqlHandlersWith(await createRequire(resolve(workerData.root, "ui/package.json"))("sql.js")(), /* @__PURE__ */ new Map());
parentPort.on("message", ({ id, name, body }) => {
	try {
		const result = handlers[name](JSON.parse(body));
		parentPort.postMessage({
			id,
			ok: true,
			text: JSON.stringify(result ?? null)
		});
	} catch (error) {
		parentPort.postMessage({
			id,
			ok: false,
			text: String(error)
		});
	}
});
export {};
