// Bridge round trips in the real application:
//   node bench/bridge/bench-bridge.mjs        (after scripts/build.sh)
// Prints the median and 99th percentile of a trivial command over 10,000
// calls, the time to carry 40 MB of text through a command, and (when the
// relay's fetch command is built) 4 MiB of bytes into a Uint8Array, next to
// the same bytes sent the naive way as a JSON array of numbers.
import { createServer } from "node:http";
import { startApp } from "../../tests/e2e/harness/index.mjs";

const app = await startApp();
try {
  const trivial = await app.runAsync(`
    const times = [];
    const start = performance.now();
    for (let i = 0; i < 10000; i++) {
      const t = performance.now();
      await window.__KESTRO_BRIDGE__.invoke("greet", { name: "x" });
      times.push(performance.now() - t);
    }
    const mean = (performance.now() - start) / 10000;
    times.sort((a, b) => a - b);
    return { median: times[5000], p99: times[9900], mean };`);
  // The page's clock has a 1 ms grain: the mean of the whole run is finer.
  console.log(`trivial command: median ${trivial.median.toFixed(3)} ms, p99 ${trivial.p99.toFixed(3)} ms, ` +
    `mean ${trivial.mean.toFixed(3)} ms (10,000 calls)`);

  const text = await app.runAsync(`
    const name = "x".repeat(40 * 1000 * 1000);
    const t = performance.now();
    const answer = await window.__KESTRO_BRIDGE__.invoke("greet", { name });
    return { ms: performance.now() - t, length: answer.length };`);
  console.log(`40 MB text: ${text.ms.toFixed(1)} ms for the round trip (40 MB out and back, ${text.length} characters)`);

  const payload = Buffer.alloc(4 * 1024 * 1024, 7);
  const server = createServer((_, res) => res.writeHead(200, { "Content-Type": "video/mp2t" }).end(payload));
  await new Promise((r) => server.listen(0, "127.0.0.1", r));
  const url = `http://127.0.0.1:${server.address().port}/segment.ts`;
  try {
    const bytes = await app.runAsync(`
      const url = arguments[0];
      const t = performance.now();
      const data = await window.__KESTRO_BRIDGE__.invoke("proxy_stream", { url });
      const ms = performance.now() - t;
      const json = JSON.stringify(Array.from(data));
      const t2 = performance.now();
      const back = new Uint8Array(JSON.parse(json));
      return { ms, naiveParseMs: performance.now() - t2, length: data.length, naiveLength: back.length, jsonMB: json.length / 1e6 };`, url);
    console.log(`4 MiB bytes via proxy_stream: ${bytes.ms.toFixed(1)} ms into a Uint8Array of ${bytes.length}`);
    console.log(`  naive JSON array of numbers: ${bytes.jsonMB.toFixed(1)} MB of JSON, ${bytes.naiveParseMs.toFixed(1)} ms just to parse it in the page`);
  } catch (error) {
    console.log(`4 MiB bytes: skipped (${error.message})`);
  } finally {
    server.close();
  }
} finally {
  await app.stop();
}
