// Live TV in the real application (WebKitGTK, through WebDriver): time from
// the click on a category to its first rows in the page, for a 20,000-channel
// category of a 100,000-channel M3U source, beside a 2,000-channel category
// of a 10,000-channel one; then the page's frame times standing still and
// while the list scrolls 40 and 400 px a frame.
// Needs the built application (build/kestroipt) and tests/e2e's packages.
//   node bench/live-list/webview.mjs [rounds]
import { startApp } from "../../tests/e2e/harness/index.mjs";
import { startPanel } from "../../tests/e2e/harness/fake-panel.mjs";
import { addM3USource } from "../../tests/e2e/harness/sources.mjs";
// The end-to-end tests' WebDriver client (npm ci in tests/e2e).
import webdriver from "../../tests/e2e/node_modules/selenium-webdriver/index.js";

const { By, until } = webdriver;

const rounds = Number(process.argv[2] ?? 5);
const sources = [
  { name: "Big List", size: 100_000, groups: 5 }, // five groups of 20,000
  { name: "Small List", size: 10_000, groups: 5 }, // five groups of 2,000
];

const panel = await startPanel();
const panelUrl = panel.url;
const app = await startApp();
/** Adds an M3U source as a user does; adding makes it the active source. */
const addM3U = (name, address) => addM3USource(app, { name, address, timeout: 180000 });
const el = (css) => app.driver.wait(until.elementLocated(By.css(css)), 30000);

// Clicks the category and waits in the page for one of its rows.
const openCategory = `
  const [group, firstName] = arguments;
  const button = Array.from(document.querySelectorAll('.lt-category')).find((b) => b.textContent.trim().startsWith(group));
  const start = performance.now();
  button.click();
  await new Promise((resolve) => {
    const check = () => {
      const names = document.querySelectorAll('.lt-row__name');
      if (names.length > 0 && names[0].textContent.startsWith(firstName)) resolve();
      else requestAnimationFrame(check);
    };
    check();
  });
  const firstRows = performance.now() - start;
  return { firstRows, rowsInPage: document.querySelectorAll('.lt-row').length };`;

// Scrolls the list for two seconds, one step a frame (0: no scrolling, the
// page's own frame rate; 40 px is about a wheel notch); frame intervals in ms,
// and the script time of each scroll event (the list's own work: the
// virtualiser and React drawing the new rows), which tells the interface's
// cost apart from the web view's painting.
const scrollFrames = `
  const [stepPx] = arguments;
  const list = document.querySelector('.lt-channels__scroll');
  const scripts = [];
  let eventStart = 0;
  const before = () => { eventStart = performance.now(); };
  const after = () => { scripts.push(performance.now() - eventStart); };
  list.addEventListener('scroll', before, { capture: true });
  list.addEventListener('scroll', after);
  const intervals = [];
  let last = performance.now();
  const end = last + 2000;
  await new Promise((resolve) => {
    const step = (now) => {
      intervals.push(now - last);
      last = now;
      list.scrollTop += stepPx;
      if (now < end) requestAnimationFrame(step); else resolve();
    };
    requestAnimationFrame(step);
  });
  list.removeEventListener('scroll', before, { capture: true });
  list.removeEventListener('scroll', after);
  intervals.sort((a, b) => a - b);
  scripts.sort((a, b) => a - b);
  return { scriptMedian: scripts[scripts.length >> 1] ?? 0, scriptP95: scripts[Math.floor(scripts.length * 0.95)] ?? 0,
    frames: intervals.length, median: intervals[intervals.length >> 1], p95: intervals[Math.floor(intervals.length * 0.95)], max: intervals[intervals.length - 1], scrolledTo: list.scrollTop };`;

const median = (values) => [...values].sort((a, b) => a - b)[values.length >> 1];

try {
  for (const source of sources) {
    const started = Date.now();
    await addM3U(source.name, `${panelUrl}/m3u/gen/${source.size}-${source.groups}.m3u`);
    console.log(`${source.name}: ${source.size} channels added in ${((Date.now() - started) / 1000).toFixed(1)} s`);
  }
  const figures = [];
  for (const source of sources) {
    await app.run("location.hash = '#/settings'");
    await (await el("[data-testid=source-switcher]")).click();
    await (await app.driver.wait(until.elementLocated(By.xpath(`//div[contains(@class,'source-menu')]//button[contains(., '${source.name}')]`)), 15000)).click();
    await app.run("location.hash = '#/live-tv'");
    await app.driver.wait(async () => (await app.run("return document.querySelectorAll('.lt-category').length")) >= source.groups, 180000);
    const times = [];
    let rowsInPage = 0;
    for (let i = 0; i < rounds; i++) {
      // Alternate two groups so that every click opens a category afresh.
      for (const group of [1, 2]) {
        const result = await app.runAsync(openCategory, `Group ${group}`, `Channel ${group} `);
        times.push(result.firstRows);
        rowsInPage = result.rowsInPage;
      }
    }
    const idle = await app.runAsync(scrollFrames, 0);
    const wheel = await app.runAsync(scrollFrames, 40);
    await app.run("document.querySelector('.lt-channels__scroll').scrollTop = 0");
    const scroll = await app.runAsync(scrollFrames, 400);
    figures.push({
      source: `${source.name} (${source.size})`,
      category: source.size / source.groups,
      "first rows median ms": median(times).toFixed(1),
      "first rows max ms": Math.max(...times).toFixed(1),
      "rows in page": rowsInPage,
      "idle frame median ms": idle.median.toFixed(1),
      "40 px/frame median ms": wheel.median.toFixed(1),
      "40 px/frame p95 ms": wheel.p95.toFixed(1),
      "400 px/frame median ms": scroll.median.toFixed(1),
      "400 px/frame p95 ms": scroll.p95.toFixed(1),
      "script per scroll median/p95 ms": `${scroll.scriptMedian.toFixed(1)} / ${scroll.scriptP95.toFixed(1)}`,
    });
  }
  console.table(figures);
} finally {
  await app.stop();
  panel.stop();
}
