// Favourites and history in the real application against the fake panel:
// favourites added in Live TV and Movies appear on the Favorites page by
// kind, a channel is moved by keyboard among the channels only, a favourite
// opens in Live TV, and what plays is listed in the History page.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { isDeepStrictEqual } from "node:util";
import { By, Key, until } from "selenium-webdriver";
import { artifactsDir, startApp } from "./harness/index.mjs";
import { startPanel } from "./harness/fake-panel.mjs";
import { addXtreamSource } from "./harness/sources.mjs";

describe("favourites and history", () => {
  let panel;
  let app;

  const el = (css) => app.driver.wait(until.elementLocated(By.css(css)), 20000);
  const click = async (css) => (await el(css)).click();
  const waitFor = (check, message, ms = 20000) => app.driver.wait(check, ms, message);
  const go = (path) => app.run("location.hash = arguments[0]", `#${path}`);

  /** The card names of each section of a library page, by section title. */
  const sections = () =>
    app.run(`
      const out = {};
      for (const section of document.querySelectorAll('.lib-section')) {
        out[section.getAttribute('aria-label')] = Array.from(section.querySelectorAll('.lib-card__name')).map((n) => n.textContent);
      }
      return out;`);

  const liveRow = (name) =>
    `Array.from(document.querySelectorAll('.lt-row')).find((r) => r.querySelector('.lt-row__name')?.textContent === ${JSON.stringify(name)})`;

  async function starChannel(name) {
    await waitFor(async () => app.run(`return !!${liveRow(name)}`), `the row of ${name}`);
    await app.run(`${liveRow(name)}.querySelector('.lt-row__star').click()`);
    await waitFor(async () => app.run(`return !!${liveRow(name)}.querySelector('.lt-row__star--on')`), `${name} starred`);
  }

  async function openLiveCategory(name) {
    await go("/live-tv");
    await waitFor(
      async () =>
        app.run(
          `const b = Array.from(document.querySelectorAll('li.lt-category')).find((b) => b.textContent.trim().startsWith(arguments[0]));
           if (b) b.click();
           return !!b;`,
          name,
        ),
      `the category ${name}`,
    );
  }

  before(async () => {
    panel = await startPanel({ media: true });
    app = await startApp();
  });

  after(async () => {
    if (app) {
      mkdirSync(artifactsDir, { recursive: true });
      writeFileSync(join(artifactsDir, "library-app.log"), app.log.join(""));
    }
    await app?.stop();
    panel?.stop();
  });

  it("keeps favourites from Live TV and Movies, reorders channels by keyboard, opens one, and lists what played", async () => {
    await el("[data-testid=home]");
    await addXtreamSource(app, { name: "Fake Panel", server: panel.url, timeout: 60000 });

    // Favourites in the order channel, movie, channel, channel.
    await openLiveCategory("Sports");
    await starChannel("News 24/7");
    await go("/movies");
    const movieCard = `Array.from(document.querySelectorAll('.mv-card')).find((c) => c.querySelector('.mv-card__title')?.textContent === 'Summer Adventure (2024)')`;
    await waitFor(async () => app.run(`return !!${movieCard}`), "the movie card");
    // The card's actions show with the focus on its poster (or the pointer over it).
    await app.run(`${movieCard}.querySelector('.mv-card__open').focus()`);
    await app.run(`Array.from(${movieCard}.querySelectorAll('button')).find((b) => b.textContent.includes('Add to Favorites')).click()`);
    await waitFor(async () => app.run(`return !!${movieCard}.querySelector('.ct-card__favorite')`), "the movie marked as a favourite");
    await openLiveCategory("Sports");
    await starChannel("Sports HD");
    await starChannel("Entertainment");

    await go("/favorites");
    await el("[data-testid=favorites-view] .lib-section");
    assert.deepEqual(await sections(), {
      "Live TV Channels": ["News 24/7", "Sports HD", "Entertainment"],
      Movies: ["Summer Adventure (2024)"],
    });
    await app.screenshot("library-favorites");

    // Keyboard: pick up the last channel, move it two places left, drop it.
    await app.run("document.querySelector('[aria-label=\"Move Entertainment\"]').focus()");
    // A fresh action sequence per key (a builder would send its earlier keys again).
    for (const key of [Key.SPACE, Key.ARROW_LEFT, Key.ARROW_LEFT, Key.SPACE]) {
      await app.driver.actions().sendKeys(key).perform();
      await new Promise((r) => setTimeout(r, 300));
    }
    const reordered = { "Live TV Channels": ["Entertainment", "News 24/7", "Sports HD"], Movies: ["Summer Adventure (2024)"] };
    await waitFor(async () => isDeepStrictEqual(await sections(), reordered), "the channels reordered");
    await app.screenshot("library-favorites-reordered");
    // The order is the store's: it holds after leaving the page.
    await go("/");
    await el("[data-testid=home]");
    await go("/favorites");
    await el("[data-testid=favorites-view] .lib-section");
    assert.deepEqual(await sections(), reordered);

    // Opening a channel favourite plays it in Live TV.
    await app.run("document.querySelector('[aria-label=\"Play Sports HD\"]').click()");
    await waitFor(async () => (await app.run("return location.hash")) === "#/live-tv", "Live TV");
    await waitFor(
      async () => app.run("return document.querySelector('.lt-row--selected .lt-row__name')?.textContent === 'Sports HD'"),
      "Sports HD playing",
    );
    // And one played from Live TV itself.
    await app.run(`${liveRow("News 24/7")}.click()`);
    await waitFor(
      async () => app.run("return document.querySelector('.lt-row--selected .lt-row__name')?.textContent === 'News 24/7'"),
      "News 24/7 playing",
    );

    await go("/history");
    await el("[data-testid=history-view] .lib-section");
    assert.deepEqual(await sections(), { "Live TV Channels": ["News 24/7", "Sports HD"] });
    await app.screenshot("library-history");
  });
});
