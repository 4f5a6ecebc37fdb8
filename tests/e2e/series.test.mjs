// Series in the real application against the fake panel: a series' seasons
// come in number order, an episode plays in mpv (headless) under the
// window's overlay, and "Next Episode" plays the next one, across seasons.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { By, until } from "selenium-webdriver";
import { artifactsDir, startApp } from "./harness/index.mjs";
import { startPanel } from "./harness/fake-panel.mjs";
import { addXtreamSource } from "./harness/sources.mjs";

// The fake panel's test series: seasons "1", "2", "10", episode ids 7001000 + season * 10 + number.
const SHOW = "Three Seasons";
const episodePath = (season, n) => `/series/testuser/testpass/${7001000 + season * 10 + n}.mp4`;

describe("series", () => {
  let panel;
  let app;
  const home = mkdtempSync(join(tmpdir(), "kestro-series-home-"));

  const el = (css) => app.driver.wait(until.elementLocated(By.css(css)), 20000);
  const waitFor = (check, message, ms = 30000) => app.driver.wait(check, ms, message);
  const text = (css) => app.run("return document.querySelector(arguments[0])?.textContent ?? ''", css);

  before(async () => {
    panel = await startPanel({ media: true });
    mkdirSync(join(home, ".config/mpv"), { recursive: true });
    writeFileSync(join(home, ".config/mpv/mpv.conf"), "vo=null\nao=null\n");
    app = await startApp({ home });
  });

  after(async () => {
    if (app) {
      mkdirSync(artifactsDir, { recursive: true });
      writeFileSync(join(artifactsDir, "series-app.log"), app.log.join(""));
    }
    await app?.stop();
    panel?.stop();
    rmSync(home, { recursive: true, force: true });
  });

  it("plays an episode in mpv, and Next Episode plays the next season's first", async () => {
    await el("[data-testid=home]");
    await addXtreamSource(app, { name: "Series Panel", server: `${panel.url}/seasons` });

    await app.run("location.hash = '#/series'");
    await waitFor(
      async () =>
        (await app.run("return Array.from(document.querySelectorAll('.sr-card__title')).map((t) => t.textContent)")).includes(SHOW),
      "the first genre's series",
    );
    await app.screenshot("series-grid");

    await app.run(
      "Array.from(document.querySelectorAll('.sr-card')).find((c) => c.textContent.includes(arguments[0])).click()",
      SHOW,
    );
    await el("[data-testid=series-details] select");
    const seasons = await app.run(
      "return Array.from(document.querySelectorAll('[data-testid=series-details] option')).map((o) => o.textContent)",
    );
    assert.deepEqual(seasons, ["Season 1 (2 episodes)", "Season 2 (2 episodes)", "Season 10 (2 episodes)"]);
    await app.screenshot("series-details");

    // Season 2's last episode: Next Episode then crosses into season 10.
    await app.run(`
      const select = document.querySelector('[data-testid=series-details] select');
      Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, 'value').set.call(select, '2');
      select.dispatchEvent(new Event('change', { bubbles: true }));`);
    await waitFor(async () => (await text(".sr-episodes")).includes("Season 2 Episode 2"), "season 2's episodes");
    await app.run(
      "Array.from(document.querySelectorAll('.sr-episode')).find((b) => b.textContent.includes('Season 2 Episode 2')).click()",
    );
    await el("[data-testid=series-native]");
    assert.equal(await text(".ct-native__title"), `${SHOW} - S2E2`);
    // mpv is up once its control socket answers.
    const mpvAnswers = async () => {
      try {
        await app.invoke("send_mpv_command", { command: "pause", paused: false });
        return true;
      } catch {
        return false;
      }
    };
    await waitFor(mpvAnswers, "mpv's control socket");
    await waitFor(async () => (await panel.paths()).some((p) => p.endsWith(episodePath(2, 2))), "mpv to fetch S2E2");
    await app.screenshot("series-playing");

    // Two requests within 2 s are one: wait the guard out before asking for the next episode.
    await app.driver.sleep(2100);
    await app.run("document.querySelector('[title=\"Next Episode\"]').click()");
    await waitFor(async () => (await text(".ct-native__title")) === `${SHOW} - S10E1`, "the next episode's title");
    await waitFor(async () => (await panel.paths()).some((p) => p.endsWith(episodePath(10, 1))), "mpv to fetch S10E1");
    await waitFor(mpvAnswers, "mpv playing the next episode");

    await app.run("document.querySelector('.ct-native__stop').click()");
    await waitFor(
      async () => (await app.run("return document.querySelector('[data-testid=series-native]') === null")) === true,
      "the overlay to close",
    );
    const entry = await app.run(
      "return document.querySelector('[data-testid=series-details] h2')?.textContent ?? ''",
    );
    assert.equal(entry, SHOW, "the details stay open after the playback");
  });
});
