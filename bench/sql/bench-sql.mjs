// The SQL facility in the real application, next to the web view's own
// IndexedDB doing the same work:
//   node bench/sql/bench-sql.mjs        (after scripts/build.sh)
// Prints the time to save and load one large enciphered-list-sized row
// (20 MB of text, as the channel cache stores a whole list) and to write and
// read 1,000 small rows one call each (as the OMDb cache does), and the
// median of a one-row select.
import { startApp } from "../../tests/e2e/harness/index.mjs";

const app = await startApp();
try {
  const figures = await app.runAsync(`
    const { invoke } = window.__KESTRO_BRIDGE__;
    const db = "sqlite:bench.db";
    const big = "A".repeat(20 * 1000 * 1000);
    const ms = async (work) => { const t = performance.now(); await work(); return performance.now() - t; };

    await invoke("plugin:sql|load", { db });
    await invoke("plugin:sql|execute", { db, query: "CREATE TABLE IF NOT EXISTS big (id TEXT PRIMARY KEY, data TEXT)", values: [] });
    await invoke("plugin:sql|execute", { db, query: "CREATE TABLE IF NOT EXISTS small (id TEXT PRIMARY KEY, json TEXT, at INTEGER)", values: [] });
    const sql = {
      bigSave: await ms(() => invoke("plugin:sql|execute", { db, query: "INSERT OR REPLACE INTO big VALUES ($1, $2)", values: ["p1", big] })),
      bigLoad: await ms(async () => { const rows = await invoke("plugin:sql|select", { db, query: "SELECT data FROM big WHERE id = $1", values: ["p1"] }); if (rows[0].data.length !== big.length) throw "lost"; }),
      smallWrites: await ms(async () => { for (let i = 0; i < 1000; i++) await invoke("plugin:sql|execute", { db, query: "INSERT OR REPLACE INTO small VALUES (?, ?, ?)", values: ["tt" + i, '{"Title":"x"}', i] }); }),
      smallReads: await ms(async () => { for (let i = 0; i < 1000; i++) await invoke("plugin:sql|select", { db, query: "SELECT json FROM small WHERE id = ?", values: ["tt" + i] }); }),
    };

    const idb = await new Promise((resolve, reject) => {
      const open = indexedDB.open("bench", 1);
      open.onupgradeneeded = () => { open.result.createObjectStore("big"); open.result.createObjectStore("small"); };
      open.onsuccess = () => resolve(open.result);
      open.onerror = () => reject(open.error);
    });
    const request = (store, mode, act) => new Promise((resolve, reject) => {
      const tx = idb.transaction(store, mode);
      const r = act(tx.objectStore(store));
      tx.oncomplete = () => resolve(r.result);
      tx.onerror = () => reject(tx.error);
    });
    const indexed = {
      bigSave: await ms(() => request("big", "readwrite", (s) => s.put(big, "p1"))),
      bigLoad: await ms(async () => { const v = await request("big", "readonly", (s) => s.get("p1")); if (v.length !== big.length) throw "lost"; }),
      smallWrites: await ms(async () => { for (let i = 0; i < 1000; i++) await request("small", "readwrite", (s) => s.put({ json: '{"Title":"x"}', at: i }, "tt" + i)); }),
      smallReads: await ms(async () => { for (let i = 0; i < 1000; i++) await request("small", "readonly", (s) => s.get("tt" + i)); }),
    };

    const single = [];
    for (let i = 0; i < 2000; i++) {
      const t = performance.now();
      await invoke("plugin:sql|select", { db, query: "SELECT at FROM small WHERE id = ?", values: ["tt1"] });
      single.push(performance.now() - t);
    }
    single.sort((a, b) => a - b);
    return { sql, indexed, selectMedian: single[1000], selectP99: single[1980] };`);

  const row = (label, key, unit) =>
    console.log(`${label.padEnd(34)} SQL facility ${figures.sql[key].toFixed(1).padStart(8)} ms   IndexedDB ${figures.indexed[key].toFixed(1).padStart(8)} ms${unit}`);
  row("save one 20 MB row", "bigSave", "");
  row("load one 20 MB row", "bigLoad", "");
  row("1,000 small writes, one call each", "smallWrites", "");
  row("1,000 small reads, one call each", "smallReads", "");
  console.log(`one-row select: median ${figures.selectMedian.toFixed(3)} ms, p99 ${figures.selectP99.toFixed(3)} ms (2,000 calls)`);
} finally {
  await app.stop();
}
