// The TV Guide view in the real application (WebKitGTK, through WebDriver):
// a 10,000-channel M3U source in five categories of 2,000, with a generated
// guide of its channels downloaded through "Update Now". Printed side by side:
// - the first category after start-up (the stored guide's keys read, then matched);
// - a click on another 2,000-channel category: time to its first rows, to
//   the programmes of its first row, and to all of its programmes read (the
//   match and the reads), with the longest main-thread task meanwhile;
// - the same category again (the remembered matches);
// - scrolling the timeline vertically and horizontally: the frame interval,
//   and the script time each scroll costs (and of it, the scroll listeners' own).
// The machine is shared: beside a high load average, figures are only relative.
// Needs the built application (build/kestroipt) and tests/e2e's packages.
//   node bench/guide-view/webview.mjs [rounds]      (MB=200 CHANNELS=10000 GROUPS=5)
// STEPS=1 prints where the long tasks fell (and the page's performance marks).
import { cpus, loadavg } from "node:os";
import { join } from "node:path";
import { startApp } from "../../tests/e2e/harness/index.mjs";
import { startPanel } from "../../tests/e2e/harness/fake-panel.mjs";
import { addM3USource } from "../../tests/e2e/harness/sources.mjs";
// The end-to-end tests' WebDriver client (npm ci in tests/e2e).
import webdriver from "../../tests/e2e/node_modules/selenium-webdriver/index.js";

const { By, until } = webdriver;

const rounds = Number(process.argv[2] ?? 3);
const MB = Number(process.env.MB ?? 200);
const CHANNELS = Number(process.env.CHANNELS ?? 10_000);
const GROUPS = Number(process.env.GROUPS ?? 5);
const load = () => loadavg()[0].toFixed(2);

const panel = await startPanel();
const panelUrl = panel.url;
const guideUrl = `${panelUrl}/guide/gen/${CHANNELS}.xml?mb=${MB}`;
{
  // The panel makes the guide once; make it before anything is timed.
  const started = Date.now();
  const bytes = (await (await fetch(guideUrl)).arrayBuffer()).byteLength;
  console.log(`guide: ${(bytes / 1048576).toFixed(1)} MB (made in ${((Date.now() - started) / 1000).toFixed(1)} s)`);
}

const app = await startApp();
/** Adds an M3U source as a user does; adding makes it the active source. */
const addM3U = (name, address, guide) => addM3USource(app, { name, address, guide, timeout: 180000 });
const el = (css) => app.driver.wait(until.elementLocated(By.css(css)), 30000);
const byText = (text) => app.driver.wait(until.elementLocated(By.xpath(`//button[normalize-space(.)='${text}']`)), 15000);

async function updateNow() {
  await app.run("location.hash = '#/settings'");
  await (await el("[data-tab=epg]")).click();
  await (await el("[data-testid=guide-status] .btn--primary")).click();
  await app.typeInto("Download EPG Data (Comprehensive Matching)", ["Alt_L+y"]);
  await app.driver.wait(
    async () => /EPG Download (Complete|Failed)/.test(await app.run("return document.querySelector('[data-testid=epg-download-dialog]')?.textContent ?? ''")),
    600000,
  );
  const text = await app.run("return document.querySelector('[data-testid=epg-download-dialog]').textContent");
  await (await byText("Close")).click();
  return text.match(/Successfully loaded EPG data for \d+|Download failed.*/)?.[0] ?? text.slice(0, 200);
}

// Heartbeats in the page: window.__beat.start() / stop() -> longest gaps (a
// timer chain, a message-channel ping-pong and the frames).
const HEARTBEAT = `
window.__beat = {
  start() {
    const b = { running: true, timer: 0, message: 0, frame: 0, longAt: [], startedAt: performance.now() };
    let lastTimer = performance.now();
    const onTimer = () => { const now = performance.now(); if (now - lastTimer > 50) b.longAt.push([Math.round(lastTimer - b.startedAt), Math.round(now - lastTimer)]); b.timer = Math.max(b.timer, now - lastTimer); lastTimer = now; if (b.running) setTimeout(onTimer, 0); };
    setTimeout(onTimer, 0);
    const channel = new MessageChannel();
    let lastMessage = performance.now();
    channel.port1.onmessage = () => { const now = performance.now(); b.message = Math.max(b.message, now - lastMessage); lastMessage = now; if (b.running) channel.port2.postMessage(0); };
    channel.port2.postMessage(0);
    let lastFrame = null;
    const onFrame = (t) => { if (lastFrame !== null) b.frame = Math.max(b.frame, t - lastFrame); lastFrame = t; if (b.running) requestAnimationFrame(onFrame); };
    requestAnimationFrame(onFrame);
    b.stop = () => { b.running = false; channel.port1.close(); return { task: Math.max(b.timer, b.message), frame: b.frame, longAt: b.longAt }; };
    return b;
  },
};`;

// Opens a category (a click on it, or with no group the view itself) and waits
// frame by frame for its first row, then for programmes in that row.
const OPEN = `
const [group, firstName] = arguments;
const firstRow = () => document.querySelector('.gv-row');
const named = () => firstRow()?.querySelector('.gv-row__name')?.textContent.startsWith(firstName);
const beat = window.__beat.start();
const start = performance.now();
if (group === null) location.hash = '#/epg';
else Array.from(document.querySelectorAll('button.gv-category')).find((b) => b.textContent.startsWith(group + String(${CHANNELS / GROUPS}))).click();
const until = (test) => new Promise((resolve) => { const check = () => (test() ? resolve(performance.now() - start) : requestAnimationFrame(check)); check(); });
const firstRows = await until(named);
const programmes = await until(() => named() && firstRow().querySelector('.gv-block__title') !== null);
// The rest of the category's programmes are read while its first rows show.
const allRead = await until(() => document.querySelector('.gv-loading') === null);
await new Promise((r) => setTimeout(r, 100));
const marks = performance.getEntriesByType('mark').filter((m) => m.startTime >= start).map((m) => m.name + '@' + Math.round(m.startTime - start)).join(' ');
return { firstRows, programmes, allRead, marks, gaps: beat.stop(), rows: document.querySelectorAll('.gv-row').length, blocks: document.querySelectorAll('.gv-block').length };`;

// Scrolls the timeline for two seconds, one step a frame: the frame
// intervals, and per scroll event its script time: from the event's first
// listener to a message posted after its last one, which queues behind the
// drawing the scroll asked of React (the virtualiser's rows, the time range).
const SCROLL = `
const [axis, stepPx] = arguments;
const box = document.querySelector('.gv-timeline');
const prop = axis === 'x' ? 'scrollLeft' : 'scrollTop';
const scripts = [];
let eventStart = 0;
const channel = new MessageChannel();
channel.port1.onmessage = (e) => scripts.push(performance.now() - e.data);
const before = () => { eventStart = performance.now(); };
// The listeners alone (the virtualiser's and React's drawing, run inside them),
// apart from what the page does after them before the message runs.
const listeners = [];
const after = () => {
  listeners.push(performance.now() - eventStart);
  channel.port2.postMessage(eventStart);
};
box.addEventListener('scroll', before, { capture: true });
box.addEventListener('scroll', after);
const intervals = [];
let last = performance.now();
const end = last + 2000;
let direction = 1;
await new Promise((resolve) => {
  const step = (now) => {
    intervals.push(now - last);
    last = now;
    const before = box[prop];
    box[prop] += direction * stepPx;
    if (stepPx > 0 && box[prop] === before) { direction = -direction; box[prop] += direction * stepPx; }
    if (now < end) requestAnimationFrame(step); else resolve();
  };
  requestAnimationFrame(step);
});
await new Promise((r) => setTimeout(r, 100));
box.removeEventListener('scroll', before, { capture: true });
box.removeEventListener('scroll', after);
channel.port1.close();
const q = (list, f) => { const s = [...list].sort((a, b) => a - b); return s.length ? s[Math.min(s.length - 1, Math.floor(s.length * f))] : 0; };
return { frameMedian: q(intervals, 0.5), frameP95: q(intervals, 0.95), scripts: scripts.length, scriptMedian: q(scripts, 0.5), scriptP95: q(scripts, 0.95), scriptMax: q(scripts, 1), listenersMedian: q(listeners, 0.5), listenersP95: q(listeners, 0.95) };`;

const stats = (values) => {
  const s = [...values].sort((a, b) => a - b);
  return `${s[s.length >> 1].toFixed(0)} / ${s[0].toFixed(0)} / ${s.at(-1).toFixed(0)}`;
};

async function restartPage() {
  await app.run("location.hash = '#/'");
  await app.driver.navigate().refresh();
  await app.driver.wait(() => app.run("return !!window.__KESTRO_DATA__"), 30000);
  await app.driver.wait(
    async () => (await app.run("return document.querySelector('[data-testid=source-switcher]')?.textContent ?? ''")).includes("Guide Bench"),
    60000,
  );
  await app.driver.sleep(2000); // the source's start-up loads settle
  await app.run(HEARTBEAT);
}

try {
  const started = Date.now();
  await addM3U("Guide Bench", `${panelUrl}/m3u/gen/${CHANNELS}-${GROUPS}.m3u`, guideUrl);
  console.log(`source added in ${((Date.now() - started) / 1000).toFixed(1)} s; Update Now: ${await updateNow()} (${((Date.now() - started) / 1000).toFixed(1)} s)`);

  const first = [];
  const cold = [];
  const warm = [];
  const loads = [];
  for (let r = 0; r < rounds; r++) {
    // A fresh page each round: nothing matched or read yet.
    await restartPage();
    loads.push(load());
    first.push(await app.runAsync(OPEN, null, "Channel 0 "));
    const g = 1 + (r % (GROUPS - 1));
    cold.push(await app.runAsync(OPEN, `Group ${g}`, `Channel ${g} `));
    warm.push(await app.runAsync(OPEN, "Group 0", "Channel 0 "));
    warm.push(await app.runAsync(OPEN, `Group ${g}`, `Channel ${g} `));
  }
  const row = (name, list) => ({
    "": name,
    "first rows ms (median / best / worst)": stats(list.map((x) => x.firstRows)),
    "first programmes ms": stats(list.map((x) => x.programmes)),
    "all read ms": stats(list.map((x) => x.allRead)),
    "longest main-thread task ms": stats(list.map((x) => x.gaps.task)),
    "longest frame gap ms": stats(list.map((x) => x.gaps.frame)),
    "rows / blocks in page": `${first[0].rows} / ${list[0].blocks}`,
  });
  console.log(`\n${CHANNELS} channels in ${GROUPS} categories, guide of ~${MB} MB; load average ${loads.join(", ")} on ${cpus().length} cores`);
  if (process.env.STEPS) {
    // Where the long tasks fell, in ms from the click: with the page's marks, if it sets any.
    for (const [name, list] of [["first", first], ["click", cold]]) {
      for (const x of list) console.log(`${name}: tasks over 50 ms [at, ms] ${JSON.stringify(x.gaps.longAt)}${x.marks ? `\n  marks ${x.marks}` : ""}`);
    }
  }
  console.table([
    row("first category after start (guide keys read + match)", first),
    row(`click on a ${CHANNELS / GROUPS}-channel category (match)`, cold),
    row("the same categories again (remembered)", warm),
  ]);

  const scrolls = [];
  for (const [axis, step, what] of [
    ["y", 0, "standing still"],
    ["y", 64, "down a row a frame (64 px)"],
    ["y", 640, "down 10 rows a frame"],
    ["x", 40, "across 40 px a frame"],
    ["x", 400, "across 400 px a frame"],
  ]) {
    const s = await app.runAsync(SCROLL, axis, step);
    scrolls.push({
      scroll: what,
      "frame interval ms (median / p95)": `${s.frameMedian.toFixed(1)} / ${s.frameP95.toFixed(1)}`,
      "script per scroll ms (median / p95 / max)": `${s.scriptMedian.toFixed(1)} / ${s.scriptP95.toFixed(1)} / ${s.scriptMax.toFixed(1)}`,
      "of it in the listeners ms (median / p95)": `${s.listenersMedian.toFixed(1)} / ${s.listenersP95.toFixed(1)}`,
      "scroll events": s.scripts,
    });
  }
  console.log(`\nscrolling the timeline (load average ${load()}; the frame interval is Xvfb's software painter's)`);
  console.table(scrolls);
} finally {
  await app.stop();
  panel.stop();
}
