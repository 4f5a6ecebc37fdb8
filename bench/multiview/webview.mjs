// Multi-view in the real application (WebKitGTK, through WebDriver): four
// live MPEG-TS channels from the fake panel playing at once, with four 480p
// streams and with four 720p streams. Over 30 s each: every slot's decoded
// and dropped frames (getVideoPlaybackQuality), how far its clock moved, the
// processor use of the application's processes (/proc/<pid>/stat before and
// after) and the longest main-thread task (a timer chain and a
// message-channel ping-pong). Two references tell the painter's share apart
// from the decoders': the four 480p streams in small tiles (the same decoding,
// a sixteenth of the pixels to scale and paint) and one 720p stream alone;
// and the four 480p streams with the window hidden, as minimizing to the
// tray leaves it.
// (Hiding the tiles is no reference: WebKit pauses muted videos out of sight.)
// Needs the built application (build/kestroipt) and tests/e2e's packages.
//   node bench/multiview/webview.mjs     (SECONDS=30)
import { join } from "node:path";
import { cpus, loadavg } from "node:os";
import { startApp } from "../../tests/e2e/harness/index.mjs";
import { startPanel } from "../../tests/e2e/harness/fake-panel.mjs";
import { addM3USource } from "../../tests/e2e/harness/sources.mjs";
// The end-to-end tests' WebDriver client (npm ci in tests/e2e).
import webdriver from "../../tests/e2e/node_modules/selenium-webdriver/index.js";

const { By, until } = webdriver;

const SECONDS = Number(process.env.SECONDS ?? 30);
const SIZES = ["480p", "720p"];
const TICKS_PER_SECOND = 100; // USER_HZ on Linux

const panel = await startPanel({ media: true });
const panelUrl = panel.url;

// The panel encodes each size on its first request: before anything is timed.
for (const size of SIZES) {
  const started = Date.now();
  const bytes = (await (await fetch(`${panelUrl}/hd/${size}/live/u/p/1.ts`)).arrayBuffer()).byteLength;
  console.log(
    `${size}: ${(bytes / 1048576).toFixed(1)} MB a minute (made in ${((Date.now() - started) / 1000).toFixed(1)} s)`,
  );
}

const app = await startApp();
/** Adds an M3U source as a user does; adding makes it the active source. */
const addM3U = (name, address) => addM3USource(app, { name, address, timeout: 120000 });
const el = (css) => app.driver.wait(until.elementLocated(By.css(css)), 30000);

async function waitActive(name) {
  await app.driver.wait(
    async () =>
      (await app.run("return document.querySelector('[data-testid=source-switcher]')?.textContent ?? ''")).includes(
        name,
      ),
    120000,
  );
}

async function switchTo(name) {
  await (await el("[data-testid=source-switcher]")).click();
  await (
    await app.driver.wait(
      until.elementLocated(By.xpath(`//div[contains(@class,'source-menu')]//button[contains(., '${name}')]`)),
      15000,
    )
  ).click();
  await waitActive(name);
}

// Empties every slot, then fills the first `count` from the picker's first
// category (the source's only group), slot n with its channel n.
let filled = false;
async function fillSlots(count) {
  filled = false;
  await app.run("location.hash = '#/multiview'");
  await el("[data-testid=multiview]");
  for (const remove of await app.driver.findElements(By.css(".mv-slot__bar button[aria-label^=Remove]"))) {
    await app.run("arguments[0].click()", remove);
  }
  for (let slot = 0; slot < count; slot++) {
    await (await el(`[data-testid=multiview-slot-${slot}].mv-slot--empty`)).click();
    await el("[data-testid=multiview-picker] .mv-picker__channel");
    await app.driver.wait(
      async () => (await app.driver.findElements(By.css("[data-testid=multiview-picker] [role=status]"))).length === 0,
      20000,
    );
    const tiles = await app.driver.findElements(By.css("[data-testid=multiview-picker] .mv-picker__channel"));
    await tiles[slot].click();
    await app.driver.wait(
      async () => (await app.driver.findElements(By.css("[data-testid=multiview-picker]"))).length === 0,
      5000,
    );
  }
  // Every filled slot's clock moves on by two seconds.
  const times = () =>
    app.run("return Array.from(document.querySelectorAll('.mv-slot video')).map((v) => v.currentTime)");
  const first = await times();
  filled = await app.driver
    .wait(async () => {
      const now = await times();
      return now.length === count && now.every((t, i) => t >= (first[i] ?? 0) + 2);
    }, 60000)
    .catch(async (error) => {
      const states = await app.run(
        "return Array.from(document.querySelectorAll('.mv-slot video')).map((v) => [v.currentTime, v.readyState, v.paused, v.closest('.mv-slot').innerText.replace(/\\s+/g, ' ')])",
      );
      await app.screenshot("multiview-bench-not-playing");
      console.log(
        `${count} slots did not all start: ${error.message}; [time, readyState, paused, text]: ${JSON.stringify(states)}`,
      );
      // The players' own account of their starts (the page's console, in the application's log).
      const players = app.log.join("").split("\n").filter((line) => line.includes("[Player]"));
      console.log(players.slice(-40).join("\n"));
      return false;
    });
}

// Watches the filled slots for `seconds` with a heartbeat running. WebKit
// starts an element's frame counters again after a stall (they fall): the
// counts are read every 250 ms and only their rises are added up.
const WATCH = `
const [seconds] = arguments;
const videos = Array.from(document.querySelectorAll('.mv-slot video'));
const read = (v) => { const q = v.getVideoPlaybackQuality(); return [q.totalVideoFrames, q.droppedVideoFrames]; };
const last = videos.map(read);
const sums = videos.map(() => ({ decoded: 0, dropped: 0, restarts: 0 }));
const startTimes = videos.map((v) => v.currentTime);
const sample = () => videos.forEach((v, i) => {
  const [total, dropped] = read(v);
  if (total < last[i][0] || dropped < last[i][1]) { sums[i].restarts++; last[i] = [0, 0]; }
  sums[i].decoded += total - last[i][0];
  sums[i].dropped += dropped - last[i][1];
  last[i] = [total, dropped];
});
const sampler = setInterval(sample, 250);
const b = { running: true, timer: 0, message: 0 };
let lastTimer = performance.now();
const onTimer = () => { const now = performance.now(); b.timer = Math.max(b.timer, now - lastTimer); lastTimer = now; if (b.running) setTimeout(onTimer, 0); };
setTimeout(onTimer, 0);
const channel = new MessageChannel();
let lastMessage = performance.now();
channel.port1.onmessage = () => { const now = performance.now(); b.message = Math.max(b.message, now - lastMessage); lastMessage = now; if (b.running) channel.port2.postMessage(0); };
channel.port2.postMessage(0);
await new Promise((r) => setTimeout(r, seconds * 1000));
clearInterval(sampler);
sample();
b.running = false;
channel.port1.close();
const box = videos[0].getBoundingClientRect();
return { tile: Math.round(box.width) + 'x' + Math.round(box.height), longestTask: Math.max(b.timer, b.message),
  slots: sums.map((s, i) => ({ ...s, played: videos[i].currentTime - startTimes[i] })) };`;

async function measure(label) {
  if (!filled) return { label, slots: "did not all start (see the line above)" };
  const start = app.processes();
  const startedAt = Date.now();
  const result = await app.runAsync(WATCH, SECONDS);
  const wall = (Date.now() - startedAt) / 1000;
  const end = app.processes();
  const cpu = {};
  for (const p of end) {
    const before = start.find((s) => s.pid === p.pid);
    if (!before) continue;
    // Names are cut to 15 characters ("WebKitWebProces").
    const name = p.name.startsWith("WebKitWeb") ? "web" : p.name.startsWith("WebKitNetwork") ? "network" : p.name;
    cpu[name] = (cpu[name] ?? 0) + ((p.ticks - before.ticks) / TICKS_PER_SECOND / wall) * 100;
  }
  const worst = Math.max(
    ...result.slots.map((s) => (s.decoded + s.dropped > 0 ? s.dropped / (s.decoded + s.dropped) : 1)),
  );
  return {
    label,
    tile: result.tile,
    slots: result.slots
      .map((s) => `${s.decoded}/${s.dropped}/${s.played.toFixed(1)}s${s.restarts ? ` (${s.restarts}↺)` : ""}`)
      .join("  "),
    "worst drop %": (worst * 100).toFixed(1),
    "cpu % (app / web / network)": [cpu.kestroipt, cpu.web, cpu.network].map((v) => (v ?? 0).toFixed(0)).join(" / "),
    "longest task ms": result.longestTask.toFixed(0),
    load: loadavg()[0].toFixed(2),
  };
}

try {
  await app.waitForElement("[data-testid=home]", 30000);
  for (const size of SIZES) await addM3U(`Streams ${size}`, `${panelUrl}/m3u/media-${size}.m3u`);
  console.log(
    `\n${SECONDS} s per row on ${cpus().length} cores, load average ${loadavg()
      .map((l) => l.toFixed(2))
      .join(" ")}`,
  );
  console.log("slots: decoded/dropped frames/clock moved (25 fps streams; ↺ counters started again)\n");
  const rows = [];
  for (const size of SIZES) {
    await switchTo(`Streams ${size}`);
    await fillSlots(4);
    rows.push(await measure(`4 × ${size}`));
    if (size === "480p") {
      await fillSlots(4); // from the start again: each stream lasts a minute
      await app.run(
        "document.querySelector('.multiview__grid').style.cssText = 'flex: none; width: 340px; height: 200px'",
      );
      rows.push(await measure("4 × 480p, small tiles"));
      await app.run("document.querySelector('.multiview__grid').style.cssText = ''");
      // The window hidden, as "Minimize to tray" leaves it: what the players
      // still cost (a hidden page's timers run slower: no task figure then).
      await fillSlots(4);
      await app.invoke("window_hide");
      const hidden = await measure("4 × 480p, window hidden");
      await app.invoke("window_show");
      rows.push({ ...hidden, "longest task ms": "-" });
    }
  }
  await fillSlots(1);
  rows.push(await measure("1 × 720p"));
  console.table(rows);
} finally {
  await app.stop();
  panel.stop();
}
