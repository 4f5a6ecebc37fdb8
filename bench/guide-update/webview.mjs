// "Update Now" in the real application (WebKitGTK, through WebDriver): a
// 10,000-channel M3U playlist and a generated guide of its channels of about
// 200 MB (plain, .gz, .xz) served by the fake panel on this machine. Wall
// time from the download dialog's opening to its completion (download,
// decompress, parse, place, encipher, store in the core; the page loads the
// channel cache and hands the channels over), and the
// longest stretch the page's main thread was held meanwhile (a timer chain
// and a message-channel ping-pong; the frame gap besides). Then the guide of
// one 500-channel category read back by the interface, as Live TV reads it.
// Needs the built application (build/kestroipt) and tests/e2e's packages.
//   node bench/guide-update/webview.mjs     (MB=200 CHANNELS=10000 FOREIGN=0 FORMS=xml,xml.gz,xml.xz)
// STEPS=1 adds where the time goes: the dialog's steps and the late frames
// as they came, and the page's channel cache read and write timed apart.
import { join } from "node:path";
import { cpus, loadavg } from "node:os";
import { startApp } from "../../tests/e2e/harness/index.mjs";
import { startPanel } from "../../tests/e2e/harness/fake-panel.mjs";
import { addM3USource } from "../../tests/e2e/harness/sources.mjs";
// The end-to-end tests' WebDriver client (npm ci in tests/e2e).
import webdriver from "../../tests/e2e/node_modules/selenium-webdriver/index.js";

const { By, until } = webdriver;

const MB = Number(process.env.MB ?? 200);
const CHANNELS = Number(process.env.CHANNELS ?? 10_000);
const FOREIGN = Number(process.env.FOREIGN ?? 0);
const FORMS = (process.env.FORMS ?? "xml,xml.gz,xml.xz").split(",");
const GROUPS = CHANNELS / 500; // categories of 500 channels

const panel = await startPanel();
const panelUrl = panel.url;
const guideUrl = (form) => `${panelUrl}/guide/gen/${CHANNELS}.${form}?mb=${MB}&foreign=${FOREIGN}`;

// The panel makes each guide once; make them before anything is timed.
for (const form of FORMS) {
  const started = Date.now();
  const bytes = (await (await fetch(guideUrl(form))).arrayBuffer()).byteLength;
  console.log(`guide .${form}: ${(bytes / 1048576).toFixed(1)} MB (made in ${((Date.now() - started) / 1000).toFixed(1)} s)`);
}

const app = await startApp();
/** Adds an M3U source as a user does; adding makes it the active source. */
const addM3U = (name, address, guide) => addM3USource(app, { name, address, guide, timeout: 180000 });
const el = (css) => app.driver.wait(until.elementLocated(By.css(css)), 30000);
const byText = (text) => app.driver.wait(until.elementLocated(By.xpath(`//button[normalize-space(.)='${text}']`)), 15000);

// Heartbeats in the page: window.__beat.start() / stop() -> longest gaps.
const HEARTBEAT = `
window.__beat = {
  start() {
    const b = { running: true, timer: 0, message: 0, frame: 0 };
    let lastTimer = performance.now();
    b.longAt = [];
    const note = (gap, now) => { if (gap > 50) b.longAt.push([Math.round(now - gap), Math.round(gap)]); };
    const onTimer = () => { const now = performance.now(); note(now - lastTimer, now); b.timer = Math.max(b.timer, now - lastTimer); lastTimer = now; if (b.running) setTimeout(onTimer, 0); };
    setTimeout(onTimer, 0);
    const channel = new MessageChannel();
    let lastMessage = performance.now();
    channel.port1.onmessage = () => { const now = performance.now(); b.message = Math.max(b.message, now - lastMessage); lastMessage = now; if (b.running) channel.port2.postMessage(0); };
    channel.port2.postMessage(0);
    let lastFrame = null;
    const onFrame = (t) => { if (lastFrame !== null) b.frame = Math.max(b.frame, t - lastFrame); lastFrame = t; if (b.running) requestAnimationFrame(onFrame); };
    requestAnimationFrame(onFrame);
    b.stop = () => { b.running = false; channel.port1.close(); return { timer: b.timer, message: b.message, frame: b.frame, longAt: b.longAt }; };
    return b;
  },
};`;

// Watches for the download dialog and its end (a MutationObserver: it sees
// each change as the page makes it, even while frames are late); the result
// lands in window.__update, with the dialog's steps and the frames that came
// late, both in ms from the dialog's opening.
const WATCH_UPDATE = `
window.__update = null;
const beat = window.__beat.start();
let opened = null;
let lastStatus = '';
const steps = [];
const late = [];
let lastFrame = null;
const onFrame = (t) => {
  if (lastFrame !== null && t - lastFrame > 150 && opened !== null) late.push([Math.round(lastFrame - opened), Math.round(t - lastFrame)]);
  lastFrame = t;
  if (!window.__update) requestAnimationFrame(onFrame);
};
requestAnimationFrame(onFrame);
const observer = new MutationObserver(() => {
  const dialog = document.querySelector('[data-testid=epg-download-dialog]');
  if (dialog && opened === null) opened = performance.now();
  if (opened === null) return;
  const text = dialog?.textContent ?? '';
  const status = (dialog?.querySelector('.epg-phase--active')?.textContent ?? '').replace(/\\d+\\/\\d+/g, 'n/n');
  if (status !== lastStatus) { steps.push([Math.round(performance.now() - opened), status]); lastStatus = status; }
  if (/EPG Download (Complete|Failed)/.test(text)) {
    observer.disconnect();
    const ms = performance.now() - opened;
    window.__update = { ms, steps, late, openedAt: opened, gaps: beat.stop(), text: text.match(/Successfully loaded EPG data for \\d+|Download failed[^]*?$/)?.[0] ?? text.slice(0, 200) };
  }
});
observer.observe(document.body, { childList: true, subtree: true, characterData: true });`;

async function updateNow() {
  await app.run("location.hash = '#/settings'");
  await (await el("[data-tab=epg]")).click();
  await app.run(WATCH_UPDATE);
  await (await el("[data-testid=guide-status] .btn--primary")).click();
  await app.typeInto("Download EPG Data (Comprehensive Matching)", ["Alt_L+y"]);
  let result = null;
  while (!(result = await app.run("return window.__update"))) await app.driver.sleep(250);
  await (await byText("Close")).click();
  return result;
}

const CATEGORY_LOAD = `
const D = window.__KESTRO_DATA__;
const db = await D.sql.loadDatabase("sqlite:zozedivure_epg.db");
const [{ playlist_id: id }] = await db.select("SELECT playlist_id FROM epg_channels GROUP BY playlist_id ORDER BY MIN(cached_at) LIMIT 1", []);
const channels = (await D.channelCache.loadChannels(id)).filter((c) => c.category_name === arguments[0]);
await new Promise((r) => setTimeout(r, 300));
const beat = window.__beat.start();
const start = performance.now();
const guide = await D.guide.loadEpgForChannels(id, channels);
const ms = performance.now() - start;
await new Promise((r) => setTimeout(r, 50));
const programmes = Object.values(guide).reduce((n, list) => n + list.length, 0);
return { ms, gaps: beat.stop(), channels: channels.length, withGuide: Object.keys(guide).length, programmes };`;

const gap = (g) => Math.max(g.timer, g.message).toFixed(0);
try {
  await app.driver.wait(() => app.run("return !!window.__KESTRO_DATA__"), 20000);
  await app.run(HEARTBEAT);
  console.log(`\n${CHANNELS.toLocaleString("en-US")} playlist channels, guide of ~${MB} MB (${FOREIGN} channels not in the playlist)`);
  console.log(`load average ${loadavg().map((l) => l.toFixed(2)).join(" ")} on ${cpus().length} cores\n`);
  const rows = [];
  for (const form of FORMS) {
    await addM3U(`Bench ${form}`, `${panelUrl}/m3u/gen/${CHANNELS}-${GROUPS}.m3u`, guideUrl(form));
    const r = await updateNow();
    if (process.env.STEPS) console.log(`.${form} steps (ms from the dialog opening):\n` + r.steps.map(([t, s]) => `  ${String(t).padStart(6)}  ${s}`).join("\n") + `\n  late frames [at, ms]: ${JSON.stringify(r.late)}\n  tasks over 50 ms [at, ms]: ${JSON.stringify(r.gaps.longAt.map(([at, ms]) => [Math.round(at - r.openedAt), ms]))}`);
    rows.push({
      guide: `.${form}`,
      "dialog open → complete s": (r.ms / 1000).toFixed(2),
      "longest main-thread task ms": gap(r.gaps),
      "longest frame gap ms": r.gaps.frame.toFixed(0),
      result: r.text,
    });
  }
  console.table(rows);

  if (process.env.STEPS) {
    const parts = await app.runAsync(`
const D = window.__KESTRO_DATA__;
const t = async (f) => { const s = performance.now(); const r = await f(); return [Math.round(performance.now() - s), r]; };
const db0 = await D.sql.loadDatabase("sqlite:zozedivure_epg.db");
const [{ playlist_id: id }] = await db0.select("SELECT playlist_id FROM epg_channels GROUP BY playlist_id LIMIT 1", []);
const open = await t(async () => { const db = await D.sql.loadDatabase("sqlite:zozedivure_epg.db"); await db.close(); });
const db = await D.sql.loadDatabase("sqlite:zozedivure_epg.db");
const [{ row_id }] = await db.select("SELECT rowid AS row_id FROM channels WHERE playlist_id = $1", [id]);
const read = await t(() => D.sql.readLargeText(db, "channels", "encrypted_data", row_id));
const load = await t(() => D.channelCache.loadChannels(id));
const chars = read[1].reduce((n, p) => n + p.length, 0);
const save = await t(() => D.channelCache.saveChannels(id, load[1]));
return { open: open[0], read: read[0], chars, load: load[0], save: save[0], n: load[1].length };`);
    console.log("pieces ms:", JSON.stringify(parts));
  }
  const loads = [];
  for (let i = 0; i < 5; i++) loads.push(await app.runAsync(CATEGORY_LOAD, `Group ${1 + (i % 3)}`));
  loads.sort((a, b) => a.ms - b.ms);
  const m = loads[loads.length >> 1];
  console.log(
    `category guide (loadEpgForChannels, ${m.channels} channels, ${m.withGuide} with a guide, ${m.programmes} programmes): ` +
      `median ${m.ms.toFixed(0)} ms, best ${loads[0].ms.toFixed(0)} ms, worst ${loads.at(-1).ms.toFixed(0)} ms; ` +
      `longest main-thread task ${Math.max(...loads.map((l) => Number(gap(l.gaps))))} ms`,
  );
} finally {
  await app.stop();
  panel.stop();
}
