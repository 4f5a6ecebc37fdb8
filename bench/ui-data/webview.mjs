// Benchmark of the interface data layer in the real web view: starts the built
// application under the end-to-end harness, builds the channel records of
// 100k entries in the page, and runs the channel cache's save and load (encipher + SQL + decipher) through the interface's own
// modules. For each operation it prints the wall time and the longest stretch
// the page's main thread was held, seen by heartbeats: a timer chain, a
// message-channel ping-pong and requestAnimationFrame timestamps (plus
// long-task entries where the engine reports them). STEPS=1 adds the single steps of the cache
// round trip, timed one by one, each beside the one-step form it replaces.
//
//   scripts/build.sh && node bench/ui-data/webview.mjs     (ENTRIES=100000 RUNS=3 STEPS=1)
import { cpus, loadavg } from "node:os";
import { dirname, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { startApp } from "../../tests/e2e/harness/index.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(here, "../..");

const ENTRIES = Number(process.env.ENTRIES ?? 100_000);
const RUNS = Number(process.env.RUNS ?? 3);
const STEPS = process.env.STEPS === "1";

// Installed in the page once: window.__bench.measure(work) runs work() under
// the heartbeats and resolves with { ms, timerGap, messageGap, frameGap, longTask, value }.
const PAGE_TOOLS = `
window.__bench = {
  playlist(count) {
    const lines = ['#EXTM3U x-tvg-url="https://guide.example.net/epg.xml.gz"'];
    for (let i = 1; i <= count; i++) {
      lines.push('#EXTINF:-1 tvg-id="channel' + i + '.example" tvg-name="Channel ' + i + ' HD" tvg-logo="https://logos.example.net/channels/' + i + '.png" group-title="Group ' + (i % 120) + '",Channel ' + i + ' HD');
      if (i % 20 === 0) lines.push("#EXTVLCOPT:http-user-agent=Mozilla/5.0");
      lines.push(i % 25 === 0
        ? "http://provider.example.net:8080/live/user/pass/" + i + ".m3u8|User-Agent=Mozilla%2F5.0&Referer=https%3A%2F%2Fexample.net%2F"
        : "http://provider.example.net:8080/live/user/pass/" + i + ".ts");
    }
    return lines.join("\\n") + "\\n";
  },
  longTaskSupported: typeof PerformanceObserver !== "undefined" &&
    (PerformanceObserver.supportedEntryTypes || []).includes("longtask"),
  async measure(work) {
    // Let the page settle (garbage of the previous run, pending frames).
    await new Promise((r) => setTimeout(r, 300));
    let running = true;
    const beat = { timer: 0, message: 0, frame: 0, longTask: 0 };
    let lastTimer = performance.now();
    const onTimer = () => {
      const now = performance.now();
      beat.timer = Math.max(beat.timer, now - lastTimer);
      lastTimer = now;
      if (running) setTimeout(onTimer, 0);
    };
    setTimeout(onTimer, 0);
    const channel = new MessageChannel();
    let lastMessage = performance.now();
    channel.port1.onmessage = () => {
      const now = performance.now();
      beat.message = Math.max(beat.message, now - lastMessage);
      lastMessage = now;
      if (running) channel.port2.postMessage(0);
    };
    channel.port2.postMessage(0);
    let lastFrame = null;
    const onFrame = (t) => {
      if (lastFrame !== null) beat.frame = Math.max(beat.frame, t - lastFrame);
      lastFrame = t;
      if (running) requestAnimationFrame(onFrame);
    };
    requestAnimationFrame(onFrame);
    let observer = null;
    if (this.longTaskSupported) {
      observer = new PerformanceObserver((list) => {
        for (const e of list.getEntries()) beat.longTask = Math.max(beat.longTask, e.duration);
      });
      observer.observe({ entryTypes: ["longtask"] });
    }
    await new Promise((r) => setTimeout(r, 50));
    const start = performance.now();
    const value = await work();
    const ms = performance.now() - start;
    // The stretch after the last beat counts too.
    await new Promise((r) => setTimeout(r, 50));
    running = false;
    observer?.disconnect();
    channel.port1.close();
    return { ms, timerGap: beat.timer, messageGap: beat.message, frameGap: beat.frame,
             longTask: this.longTaskSupported ? beat.longTask : null, value };
  },
};`;

function best(results) {
  const sorted = [...results].sort((a, b) => a.ms - b.ms);
  const worst = (key) => (results.some((r) => r[key] === null) ? null : Math.max(...results.map((r) => r[key])));
  return {
    ms: sorted[0].ms,
    timerGap: worst("timerGap"),
    messageGap: worst("messageGap"),
    frameGap: worst("frameGap"),
    longTask: worst("longTask"),
    value: sorted[0].value,
    perRun: results.map((r) => Math.max(r.timerGap, r.messageGap).toFixed(0)).join("/"),
  };
}

const cell = (v, width = 8) => (v === null ? "n/a" : v.toFixed(0)).padStart(width);
function printRow(name, m) {
  const worstGap = Math.max(m.timerGap, m.messageGap);
  console.log(
    `${name.padEnd(40)}${cell(m.ms)}${cell(m.timerGap)}${cell(m.messageGap)}${cell(m.frameGap)}${cell(m.longTask)}${m.perRun.padStart(16)}   ${worstGap > 100 ? "OVER 100 ms" : "ok"}${m.value !== undefined && m.value !== null ? `   ${m.value}` : ""}`,
  );
}

async function main() {
  const app = await startApp({ env: { HTTPS_PROXY: "", HTTP_PROXY: "" } });
  try {
    await app.driver.wait(() => app.run("return !!window.__KESTRO_DATA__"), 20000);
    await app.run(PAGE_TOOLS);
    const engine = await app.run("return navigator.userAgent");
    const longTask = await app.run("return window.__bench.longTaskSupported");
    console.log(`web view: ${engine}`);
    console.log(`${ENTRIES.toLocaleString("en-US")} entries, best wall time of ${RUNS}, longest gaps over all runs`);
    console.log(`PerformanceObserver "longtask": ${longTask ? "supported" : "not supported by this engine"}`);
    console.log(`load average ${loadavg().map((l) => l.toFixed(2)).join(" ")} on ${cpus().length} cores\n`);
    console.log(`${"operation".padEnd(40)}${"wall ms".padStart(8)}${"timer".padStart(8)}${"message".padStart(8)}${"frame".padStart(8)}${"longtask".padStart(8)}${"per run".padStart(16)}   (longest gaps, ms)`);

    const info = await app.runAsync(
      // Entries as the core reads a provider's playlist (parsing is the core's).
      `const entries = Array.from({ length: arguments[0] }, (_, k) => ({ id: String(k + 1), name: "Channel " + (k + 1) + " HD",
         tvgId: "channel" + (k + 1) + ".example", logo: "https://logos.example.net/channels/" + (k + 1) + ".png",
         group: "Group " + ((k + 1) % 120), url: "http://provider.example.net:8080/live/user/pass/" + (k + 1) + ".ts" }));
       window.__benchChannels = window.__KESTRO_DATA__.m3uChannelRecords(entries, new Date());
       return { json: new Blob([JSON.stringify(window.__benchChannels)]).size / 1048576, n: window.__benchChannels.length };`,
      ENTRIES,
    );

    const runOp = async (name, body) => {
      const results = [];
      for (let i = 0; i < RUNS; i++) {
        results.push(await app.runAsync(`return await window.__bench.measure(async () => { ${body} });`));
      }
      const m = best(results);
      printRow(name, m);
      return m;
    };

    await runOp(
      `saveChannels (${info.json.toFixed(1)} MB of JSON)`,
      "await window.__KESTRO_DATA__.channelCache.saveChannels('bench', window.__benchChannels); return null;",
    );
    await runOp(
      "loadChannels",
      "return (await window.__KESTRO_DATA__.channelCache.loadChannels('bench'))?.length + ' channels';",
    );

    // The noise floor of a busy shared machine: work that yields every 5 ms.
    await runOp(
      "reference: 5 ms tasks for 2 s",
      `const end = performance.now() + 2000;
       while (performance.now() < end) {
         const until = performance.now() + 5;
         while (performance.now() < until);
         await new Promise((r) => setTimeout(r, 0));
       }
       return null;`,
    );

    if (STEPS) {
      console.log("\nsteps of the round trip: sliced as the cache runs them, and in one step as before");
      const D = "window.__KESTRO_DATA__";
      const P = "TR59ptY9aAtBAdovUgFKBfx7Pf2hGGbGyPX";
      const SQL = `await ${D}.sql.loadDatabase("sqlite:zozedivure_epg.db")`;
      await app.runAsync(
        `const D = ${D}; window.__s = {};
         window.__s.parts = await D.listCodec.listToUtf8Parts(window.__benchChannels);
         window.__s.pieces = await D.crypto.encryptParts(window.__s.parts, "${P}");
         window.__s.sealed = window.__s.pieces.join("");
         window.__s.json = JSON.stringify(window.__benchChannels);
         window.__s.plain = new TextEncoder().encode(window.__s.json);
         window.__s.cipherParts = await D.crypto.bytesFromBase64Pieces(window.__s.pieces);
         window.__s.plainParts = await D.crypto.decryptPieces(window.__s.pieces, "${P}");
         window.__s.textPieces = await D.text.decodeUtf8Pieces(window.__s.plainParts);
         await ${D}.channelCache.saveChannels("steps", []);`,
      );
      const steps = [
        ["listToUtf8Parts (JSON + UTF-8)", `await ${D}.listCodec.listToUtf8Parts(window.__benchChannels)`],
        ["  one step: JSON.stringify", "JSON.stringify(window.__benchChannels)"],
        ["  one step: TextEncoder.encode", "new TextEncoder().encode(window.__s.json)"],
        ["encryptParts (AES + Base64)", `await ${D}.crypto.encryptParts(window.__s.parts, "${P}")`],
        ["  one step: crypto.subtle.encrypt", `await crypto.subtle.encrypt({ name: "AES-CBC", iv: new Uint8Array(16) }, await crypto.subtle.importKey("raw", new Uint8Array(32), "AES-CBC", false, ["encrypt"]), window.__s.plain)`],
        ["  one step: Uint8Array.toBase64", "window.__s.plain.toBase64()"],
        ["replaceRow (pieces, SQL join)", `await ${D}.sql.replaceRow(${SQL}, "channels", { playlist_id: "steps", encrypted_data: window.__s.pieces, channel_count: 1, cached_at: 0 })`],
        ["  one step: execute with the row", `await window.__KESTRO_BRIDGE__.invoke("plugin:sql|execute", { db: "sqlite:zozedivure_epg.db", query: "INSERT OR REPLACE INTO channels (playlist_id, encrypted_data, channel_count, cached_at) VALUES ($1, $2, $3, $4)", values: ["steps", window.__s.sealed, 1, 0] })`],
        ["readLargeText (1 MB ranges)", `const db = ${SQL}; const [{ id }] = await db.select("SELECT rowid AS id FROM channels WHERE playlist_id = $1", ["steps"]); await ${D}.sql.readLargeText(db, "channels", "encrypted_data", id)`],
        ["  streamed: select read as it arrives", `const r = (await fetch("ipc://localhost/" + encodeURIComponent("plugin:sql|select"), { method: "POST", body: JSON.stringify({ db: "sqlite:zozedivure_epg.db", query: "SELECT encrypted_data FROM channels WHERE playlist_id = $1", values: ["steps"] }) })).body.getReader(); while (!(await r.read()).done);`],
        ["  one step: select the row", `await window.__KESTRO_BRIDGE__.invoke("plugin:sql|select", { db: "sqlite:zozedivure_epg.db", query: "SELECT encrypted_data FROM channels WHERE playlist_id = $1", values: ["steps"] })`],
        ["bytesFromBase64Pieces", `await ${D}.crypto.bytesFromBase64Pieces(window.__s.pieces)`],
        ["  one step: Uint8Array.fromBase64", "Uint8Array.fromBase64(window.__s.sealed)"],
        ["decryptPieces (Base64 + AES)", `await ${D}.crypto.decryptPieces(window.__s.pieces, "${P}")`],
        ["decodeUtf8Pieces", `await ${D}.text.decodeUtf8Pieces(window.__s.plainParts)`],
        ["  one step: TextDecoder.decode", `new TextDecoder("utf-8", { fatal: true }).decode(window.__s.plain)`],
        ["parseListPieces", `await ${D}.listCodec.parseListPieces(window.__s.textPieces)`],
        ["  one step: JSON.parse", "JSON.parse(window.__s.json)"],
      ];
      for (const [name, expression] of steps) await runOp(name, `${expression}; return null;`);
      await app.run("delete window.__s");
    }
  } finally {
    await app.stop();
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
