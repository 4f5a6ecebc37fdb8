// Adding a large M3U source as a user does, in the real application
// (WebKitGTK through WebDriver), side by side for each build given in one
// run: the time from "Add" to the source's card being active, then from
// opening Live TV to its first rows (the figure users wait for: "Add" to
// first rows); then, after a restart, opening Live TV again. The playlist is
// the fake panel's generated one, served on 127.0.0.1.
// Needs tests/e2e's packages. Today's path: a build of the commit before the
// core read M3U sources, given as BASELINE.
//   node bench/m3u-add/webview.mjs [entries]      (BASELINE=/path/to/old/kestroipt)
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve, dirname } from "node:path";
import { fileURLToPath } from "node:url";
import { startApp } from "../../tests/e2e/harness/index.mjs";
import { startPanel } from "../../tests/e2e/harness/fake-panel.mjs";
import { addM3USource } from "../../tests/e2e/harness/sources.mjs";
import webdriver from "../../tests/e2e/node_modules/selenium-webdriver/index.js";

const { By, until } = webdriver;
const root = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
const entries = Number(process.argv[2] ?? 100_000);
const builds = [["this build", join(root, "build/kestroipt")]];
if (process.env.BASELINE) builds.unshift(["today's path (BASELINE)", process.env.BASELINE]);

// Opens Live TV and waits in the page for its first channel row.
async function liveTvFirstRows(app) {
  const started = Date.now();
  await app.run("location.hash = '#/live-tv'");
  await app.driver.wait(until.elementLocated(By.css(".lt-row__name")), 180000);
  return Date.now() - started;
}

const panel = await startPanel();
const figures = [];
try {
  for (const [label, binary] of builds) {
    const home = mkdtempSync(join(tmpdir(), "kestro-m3u-add-"));
    try {
      let app = await startApp({ binary, home });
      const started = Date.now();
      await addM3USource(app, { name: "Big List", address: `${panel.url}/m3u/gen/${entries}-5.m3u`, timeout: 300000 });
      const added = Date.now() - started;
      const firstRows = await liveTvFirstRows(app);
      await app.stop();
      app = await startApp({ binary, home });
      await app.driver.wait(until.elementLocated(By.css("[data-testid=source-switcher]")), 60000);
      const afterRestart = await liveTvFirstRows(app);
      await app.stop();
      figures.push({
        build: label,
        "Add → card (ms)": added,
        "Live TV → first rows (ms)": firstRows,
        "Add → first rows (ms)": added + firstRows,
        "after restart: Live TV → first rows (ms)": afterRestart,
      });
    } finally {
      rmSync(home, { recursive: true, force: true });
    }
  }
  console.log(`${entries.toLocaleString("en-US")} entries (/m3u/gen/${entries}-5.m3u)`);
  console.table(figures);
} finally {
  panel.stop();
}
