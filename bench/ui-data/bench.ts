// Benchmark of the interface data layer, run in Node with the interface's own
// modules: the channel cache (encipher + SQL + decipher) for 100k channels beside a
// plain synchronous JSON + OpenSSL round trip. Prints wall times, throughput
// and the longest stretch the event loop was held ("longest task").
import { createCipheriv, createDecipheriv, randomBytes } from "node:crypto";
import { dirname, resolve } from "node:path";
import { cpus, loadavg } from "node:os";
import { monitorEventLoopDelay } from "node:perf_hooks";
import { fileURLToPath } from "node:url";
import { Worker } from "node:worker_threads";
import type { M3UEntry } from "../../ui/src/data/m3u/m3u-types";
import { m3uChannelRecords } from "../../ui/src/data/sources/records";
import { channelCache } from "../../ui/src/data/cache/channel-cache";

const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(here, "../..");

const ENTRIES = Number(process.env.ENTRIES ?? 100_000);
const RUNS = Number(process.env.RUNS ?? 3);

/** Entries as a provider's 100k-entry playlist reads (M3U parsing itself is the core's). */
function syntheticEntries(count: number): M3UEntry[] {
  const entries: M3UEntry[] = [];
  for (let i = 1; i <= count; i++) {
    const logo = `https://logos.example.net/channels/${i}.png`;
    entries.push({
      id: String(i),
      name: `Channel ${i} HD`,
      tvgId: `channel${i}.example`,
      tvgName: `Channel ${i} HD`,
      tvgLogo: logo,
      logo,
      stream_icon: logo,
      group: `Group ${i % 120}`,
      url: `http://provider.example.net:8080/live/user/pass/${i}.ts`,
    });
  }
  return entries;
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
  const channels = m3uChannelRecords(syntheticEntries(ENTRIES), new Date());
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
