// Benchmark of the interface data layer, run in Node with the interface's own
// modules: parseM3U on a 100k-entry playlist beside iptv-playlist-parser, and
// the channel cache (encipher + SQL + decipher) for 100k channels beside a
// plain synchronous JSON + OpenSSL round trip. Prints wall times, throughput
// and the longest stretch the event loop was held ("longest task").
import { createCipheriv, createDecipheriv, randomBytes } from "node:crypto";
import { existsSync, readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { dirname, resolve } from "node:path";
import { cpus, loadavg } from "node:os";
import { monitorEventLoopDelay } from "node:perf_hooks";
import { fileURLToPath } from "node:url";
import { Worker } from "node:worker_threads";
import { parseM3U } from "../../ui/src/data/m3u/parse-m3u";
import { m3uChannelRecords } from "../../ui/src/data/sources/records";
import { channelCache } from "../../ui/src/data/cache/channel-cache";

const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(here, "../..");
const benchRequire = createRequire(resolve(root, "bench/ui-data/package.json"));
const peerParser = benchRequire("iptv-playlist-parser") as { parse(text: string): { items: unknown[] } };

const ENTRIES = Number(process.env.ENTRIES ?? 100_000);
const RUNS = Number(process.env.RUNS ?? 3);

function syntheticPlaylist(count: number): string {
  const lines = ['#EXTM3U x-tvg-url="https://guide.example.net/epg.xml.gz"'];
  for (let i = 1; i <= count; i++) {
    const group = `Group ${i % 120}`;
    lines.push(
      `#EXTINF:-1 tvg-id="channel${i}.example" tvg-name="Channel ${i} HD" tvg-logo="https://logos.example.net/channels/${i}.png" group-title="${group}",Channel ${i} HD`,
    );
    if (i % 20 === 0) lines.push("#EXTVLCOPT:http-user-agent=Mozilla/5.0");
    lines.push(
      i % 25 === 0
        ? `http://provider.example.net:8080/live/user/pass/${i}.m3u8|User-Agent=Mozilla%2F5.0&Referer=https%3A%2F%2Fexample.net%2F`
        : `http://provider.example.net:8080/live/user/pass/${i}.ts`,
    );
  }
  return lines.join("\n") + "\n";
}

interface Measure {
  ms: number;
  /** Processor time of the whole process: less distorted than wall time on a busy shared machine. */
  cpuMs: number;
  longestTaskMs: number;
}

async function measure(work: () => Promise<unknown> | unknown): Promise<Measure> {
  const histogram = monitorEventLoopDelay({ resolution: 1 });
  histogram.enable();
  // Let the monitor take its first sample before the work starts.
  await new Promise((r) => setTimeout(r, 5));
  const start = performance.now();
  const cpu = process.cpuUsage();
  await work();
  const ms = performance.now() - start;
  const used = process.cpuUsage(cpu);
  const cpuMs = (used.user + used.system) / 1000;
  await new Promise((r) => setTimeout(r, 5));
  histogram.disable();
  return { ms, cpuMs, longestTaskMs: histogram.max / 1e6 };
}

async function best(work: () => Promise<unknown> | unknown): Promise<Measure> {
  const results: Measure[] = [];
  for (let i = 0; i < RUNS; i++) results.push(await measure(work));
  results.sort((a, b) => a.ms - b.ms);
  return {
    ms: results[0].ms,
    cpuMs: Math.min(...results.map((r) => r.cpuMs)),
    longestTaskMs: Math.max(...results.map((r) => r.longestTaskMs)),
  };
}

const mb = (text: string) => Buffer.byteLength(text) / (1024 * 1024);
const row = (name: string, m: Measure, extra = "") =>
  console.log(
    `${name.padEnd(46)} ${m.ms.toFixed(0).padStart(7)} ms wall ${m.cpuMs.toFixed(0).padStart(7)} ms cpu   longest task ${m.longestTaskMs.toFixed(0).padStart(5)} ms   ${extra}`,
  );

function installShell(): void {
  // The interface's bridge, answered in-process: SQL by sql.js.
  const g = globalThis as unknown as Record<string, unknown>;
  g.window = globalThis;
  g.location = { protocol: "app:", hostname: "localhost" };
  g.__KESTRO_SHELL__ = { platform: "bench", listen: () => () => {}, emit: () => {} };
}

async function main(): Promise<void> {
  console.log(`Node ${process.version}, ${ENTRIES.toLocaleString("en-US")} entries, best of ${RUNS}`);
  // Shared machines: figures are only comparable within one run.
  console.log(`load average ${loadavg().map((l) => l.toFixed(2)).join(" ")} on ${cpus().length} cores\n`);

  // --- M3U parsing
  const synthetic = syntheticPlaylist(ENTRIES);
  // The shared samples sit beside the clone (a worktree may be one level deeper).
  const sample = ["../shared/data", "../../shared/data"]
    .map((base) => resolve(root, base, "m3u/free-tv-playlist.m3u8"))
    .find((path) => existsSync(path))!;
  const real = readFileSync(sample, "utf8");
  for (const [label, text] of [
    [`synthetic playlist (${mb(synthetic).toFixed(1)} MB)`, synthetic],
    [`real-world sample (${mb(real).toFixed(2)} MB)`, real],
  ] as const) {
    console.log(label);
    let ours = 0;
    let theirs = 0;
    const a = await best(async () => (ours = (await parseM3U(text)).channels.length));
    const b = await best(() => (theirs = peerParser.parse(text).items.length));
    row("  parseM3U (yields every 2,000 lines)", a, `${(mb(text) / (a.ms / 1000)).toFixed(0)} MB/s, ${ours} entries`);
    const parser = new Worker(resolve(here, ".parse-worker.mjs"));
    let viaWorker = 0;
    const w = await best(
      () =>
        new Promise<void>((done) => {
          parser.once("message", (result: { channels: unknown[] }) => {
            viaWorker = result.channels.length;
            done();
          });
          parser.postMessage(text);
        }),
    );
    await parser.terminate();
    row("  parseM3U on a worker, result sent back", w, `${(mb(text) / (w.ms / 1000)).toFixed(0)} MB/s, ${viaWorker} entries`);
    row("  iptv-playlist-parser 0.15.2 parse()", b, `${(mb(text) / (b.ms / 1000)).toFixed(0)} MB/s, ${theirs} entries`);
    console.log(`  speed-up of parseM3U: ${(b.ms / a.ms).toFixed(1)}x by wall time, ${(b.cpuMs / a.cpuMs).toFixed(1)}x by cpu time\n`);
  }

  if (process.env.ONLY === "parse") return;

  // --- Channel cache
  installShell();
  // SQL runs on a worker thread, as it runs in the core, not in the web view.
  const worker = new Worker(resolve(here, ".sql-worker.mjs"), { workerData: { root } });
  const pending = new Map<number, (reply: { ok: boolean; binary?: boolean; bytes: Uint8Array }) => void>();
  let nextId = 0;
  worker.on("message", (reply: { id: number; ok: boolean; binary?: boolean; bytes: Uint8Array }) => pending.get(reply.id)?.(reply));
  globalThis.fetch = (async (input: RequestInfo | URL, init?: RequestInit) => {
    const name = decodeURIComponent(String(input).slice("ipc://localhost/".length));
    const id = nextId++;
    const reply = await new Promise<{ ok: boolean; binary?: boolean; bytes: Uint8Array }>((done) => {
      pending.set(id, done);
      worker.postMessage({ id, name, body: String(init?.body ?? "{}") });
    });
    pending.delete(id);
    // A plain stand-in for the web view's native Response (Node's is written in JS).
    return {
      ok: reply.ok,
      headers: new Headers({ "Content-Type": reply.binary ? "application/octet-stream" : "application/json" }),
      json: async () => JSON.parse(Buffer.from(reply.bytes).toString("utf8")),
      text: async () => Buffer.from(reply.bytes).toString("utf8"),
      arrayBuffer: async () => reply.bytes.buffer.slice(reply.bytes.byteOffset, reply.bytes.byteOffset + reply.bytes.byteLength),
    } as unknown as Response;
  }) as typeof fetch;
  const channels = m3uChannelRecords((await parseM3U(synthetic)).channels, new Date());
  console.log(`channel cache, ${channels.length.toLocaleString("en-US")} channels (${mb(JSON.stringify(channels)).toFixed(1)} MB of JSON)`);
  const origLog = console.log;
  console.log = () => {};
  let loaded = 0;
  const save = await best(() => channelCache.saveChannels("bench", channels));
  const load = await best(async () => (loaded = (await channelCache.loadChannels("bench"))?.length ?? 0));
  console.log = origLog;
  row("  saveChannels (slices + WebCrypto + SQL in pieces)", save);
  row("  loadChannels (SQL in ranges + WebCrypto + slices)", load, `${loaded} channels`);

  const key = randomBytes(32);
  const iv = randomBytes(16);
  let plainBack = 0;
  const peer = await best(() => {
    const c = createCipheriv("aes-256-cbc", key, iv);
    const sealed = Buffer.concat([c.update(JSON.stringify(channels), "utf8"), c.final()]).toString("base64");
    const d = createDecipheriv("aes-256-cbc", key, iv);
    plainBack = (JSON.parse(Buffer.concat([d.update(Buffer.from(sealed, "base64")), d.final()]).toString("utf8")) as unknown[]).length;
  });
  row("  peer: JSON + node:crypto AES, sync, no SQL", peer, `${plainBack} channels (save and load together)`);
  await worker.terminate();
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
