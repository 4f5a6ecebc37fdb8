// Accessibility in the real web view: axe-core's rules on the home page,
// Settings, the Add Playlist dialog, the Content Filters with their kinds,
// Live TV with a channel playing, the open search, Movies with a movie's
// details, Series with a show's seasons and episodes, the TV Guide's timeline
// and list, Favourites, History and Multi-view (any serious or critical
// violation fails, each one named, and so does a page without a level-one
// heading, which axe rates moderate); the
// page's landmarks; and the focus style where it used to vanish (a primary
// button, a slider, a row star, the player's faded controls). Screenshots of
// the focus rings and of each theme are kept in the artifacts.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { By, Key, until } from "selenium-webdriver";
import { startApp } from "./harness/index.mjs";
import { startPanel } from "./harness/fake-panel.mjs";
import { addXtreamSource } from "./harness/sources.mjs";

const axeSource = readFileSync(createRequire(import.meta.url).resolve("axe-core/axe.min.js"), "utf8");


describe("accessibility", () => {
  let panel;
  let app;

  // A CSS selector, or an XPath when it starts with "/".
  const el = (path) => app.driver.wait(until.elementLocated(path.startsWith("/") ? By.xpath(path) : By.css(path)), 20000);
  const press = (...keys) => app.driver.actions().sendKeys(...keys).perform();

  /** axe-core over the whole page; the serious and critical violations, and a missing level-one heading, one per rule. */
  async function violations() {
    if (!(await app.run("return !!window.axe"))) await app.run(axeSource);
    const found = await app.runAsync(`
      const result = await window.axe.run(document, { resultTypes: ["violations"] });
      return result.violations
        .filter((v) => v.impact === "serious" || v.impact === "critical" || v.id === "page-has-heading-one")
        .map((v) => ({ id: v.id, impact: v.impact, targets: v.nodes.map((n) => n.target.join(" ")) }));`);
    return found;
  }

  async function assertNoSeriousViolations(where) {
    const failing = (await violations()).map((v) => `${v.id} (${v.impact}): ${v.targets.join(", ")}`);
    if (failing.length > 0) await app.screenshot(`a11y-failed-${where.replace(/\W+/g, "-")}`);
    assert.deepEqual(failing, [], `${where}:\n${failing.join("\n")}`);
  }

  /** The page's main regions and banners, counted as assistive technology finds them. */
  const landmarks = () =>
    app.run(`
      const shown = (e) => e.getClientRects().length > 0;
      const main = Array.from(document.querySelectorAll("main, [role=main]")).filter(shown).length;
      const banner = Array.from(document.querySelectorAll("header, [role=banner]"))
        .filter(shown)
        .filter((e) => e.getAttribute("role") === "banner" ||
          (!e.getAttribute("role") && !e.parentElement.closest("article, aside, main, nav, section")))
        .length;
      return { main, banner };`);

  /** Focuses the element and reads how its focus shows. */
  const focusStyle = (css) =>
    app.run(
      `const e = document.querySelector(arguments[0]);
       e.focus();
       const style = getComputedStyle(e);
       return { visible: e.matches(":focus-visible"), outline: style.outlineStyle,
                width: parseFloat(style.outlineWidth), opacity: Number(style.opacity) };`,
      css,
    );

  async function assertRing(css, what) {
    // A Tab first: focus that follows the keyboard is what shows a ring.
    await press(Key.TAB);
    const style = await focusStyle(css);
    assert.ok(style.visible && style.outline !== "none" && style.width >= 2, `${what}: ${JSON.stringify(style)}`);
    return style;
  }

  before(async () => {
    panel = await startPanel({ media: true });
    app = await startApp();
  });

  after(async () => {
    await app?.stop();
    panel?.stop();
  });

  it("Settings and the Add Playlist dialog", async () => {
    await app.run("location.hash = '#/settings'");
    await (await el("[data-tab=playlists]")).click();
    await el("[data-testid=playlists-tab]");
    assert.deepEqual(await landmarks(), { main: 1, banner: 1 }, "Settings");
    await assertNoSeriousViolations("Settings");

    await assertRing(".settings-section__head .btn--primary", "the primary button");
    await app.screenshot("a11y-focus-primary-button");

    await (await el(".settings-section__head .btn--primary")).click();
    await el("[data-testid=playlist-dialog]");
    await assertNoSeriousViolations("the Add Playlist dialog");
    const option = (text) => el(`//*[@data-testid='playlist-dialog']//button[normalize-space(.)='${text}']`);
    await (await option("M3U Playlist")).click();
    await (await option("Upload File")).click();
    await el("[data-testid=playlist-dialog] input[type=file]");
    await assertNoSeriousViolations("the Add Playlist dialog's upload tab");
    await press(Key.ESCAPE);
    await app.driver.wait(async () => (await app.driver.findElements(By.css("[data-testid=playlist-dialog]"))).length === 0, 5000);
    assert.equal(
      await app.run("return document.activeElement.textContent.trim()"),
      "Add Playlist",
      "focus returns to the button that opened the dialog",
    );
  });

  it("the home page, after adding a source", async () => {
    // The panel's own guide has programmes now for its live channels (the TV Guide below).
    await addXtreamSource(app, { name: "Fake Panel", server: `${panel.url}/guide-now` });
    await app.run("location.hash = '#/'");
    await el("[data-testid=home]");
    assert.deepEqual(await landmarks(), { main: 1, banner: 1 }, "home page");
    await assertNoSeriousViolations("the home page");
    assert.equal(
      await app.run("return document.activeElement.dataset.testid"),
      "home",
      "focus on the new view (its heading is for screen readers only)",
    );
  });

  it("the Content Filters and their kinds", async () => {
    await app.run("location.hash = '#/settings'");
    await (await el("[data-tab=content]")).click();
    await el("[data-testid=content-tab] .content-tile");
    await assertNoSeriousViolations("the Content Filters");
    await (await el("//*[@role='tab'][normalize-space(.)='Movies']")).click();
    await el("[data-testid=content-movies] .content-tile");
    await assertNoSeriousViolations("the Content Filters' movie categories");
  });

  it("Live TV with a channel playing: the channel list, the slider and the faded controls show focus", async () => {
    await app.run("location.hash = '#/live-tv?playChannelId=1'");
    // Playback starts on a user's gesture: the player's own play button.
    await (await el(".kp-controls__center[aria-label=Play]")).click();
    await app.driver.wait(
      async () => (await app.run("const v = document.querySelector('video'); return v ? v.currentTime : 0")) > 1,
      45000,
      "the channel to play",
    );
    const marks = await landmarks();
    assert.equal(marks.main, 1, "one main region");
    await assertNoSeriousViolations("Live TV");

    // The rows hold no controls of their own (S stars the active row): the channel list takes the focus.
    await assertRing(".lt-channels__scroll[role=listbox]", "the channel list");
    await app.screenshot("a11y-focus-channel-list");

    // The controls fade 3 s after the pointer leaves; focus inside keeps them.
    await app.run("document.querySelector('[data-testid=video-player]').dispatchEvent(new MouseEvent('mouseleave'))");
    await assertRing(".kp-controls__volume", "the volume slider");
    await new Promise((r) => setTimeout(r, 3500));
    assert.equal(
      await app.run("return getComputedStyle(document.querySelector('[data-testid=player-controls]')).opacity"),
      "1",
      "the player's controls stay while focus is inside them",
    );
    await app.screenshot("a11y-focus-slider");
  });

  it("the open search", async () => {
    await app.driver.actions().keyDown(Key.CONTROL).sendKeys("k").keyUp(Key.CONTROL).perform();
    await el("[data-testid=global-search] input");
    await (await el("[data-testid=global-search] input")).sendKeys("News");
    await el("[data-testid=global-search] .search-results");
    // The shared ring, and no second mark of the field's own beside it.
    const field = await app.run(`
      const style = getComputedStyle(document.querySelector("[data-testid=global-search] input"));
      return { outline: style.outlineStyle, boxShadow: style.boxShadow, border: style.borderBottomStyle };`);
    assert.deepEqual(field, { outline: "solid", boxShadow: "none", border: "none" }, "one focus indication on the search field");
    await app.screenshot("a11y-search-focus");
    try {
      await assertNoSeriousViolations("the open search");
    } finally {
      await press(Key.ESCAPE);
    }
  });

  const waitFor = (check, message, ms = 20000) => app.driver.wait(check, ms, message);
  const count = (css) => app.run("return document.querySelectorAll(arguments[0]).length", css);
  const clickText = (css, text) =>
    app.run(
      "Array.from(document.querySelectorAll(arguments[0])).find((e) => e.textContent.includes(arguments[1])).click()",
      css,
      text,
    );

  it("Movies: the grid and a movie's details", async () => {
    await app.run("location.hash = '#/movies'");
    await waitFor(async () => (await count(".mv-card")) > 0, "the movie cards");
    await assertNoSeriousViolations("the movie grid");
    await app.screenshot("a11y-movies-grid");

    // A favourite for the Favourites page below: the card's actions show with the focus on its poster.
    await app.run("document.querySelector('.mv-card__open').focus()");
    await clickText(".mv-card__action", "Add to Favorites");
    await waitFor(async () => (await count(".mv-card .ct-card__favorite")) > 0, "the movie marked as a favourite");
    // The poster's own button, from the keyboard.
    await app.run("document.querySelector('.mv-card__open').focus()");
    await press(Key.SPACE);
    await el(".mv-details h2");
    await assertNoSeriousViolations("a movie's details");
    await app.screenshot("a11y-movie-details");
    await press(Key.ESCAPE);
  });

  it("Series: a show's seasons and episodes", async () => {
    await app.run("location.hash = '#/series'");
    await waitFor(async () => (await count(".sr-card")) > 0, "the series cards");
    await (await el(".sr-card")).click();
    await el("[data-testid=series-details]");
    await el("[data-testid=series-details] .sr-episode").catch(async (error) => {
      await app.screenshot("a11y-failed-series-episodes");
      throw error;
    });
    await assertNoSeriousViolations("a show's details");
    await app.screenshot("a11y-series-details");
  });

  it("the TV Guide's timeline and list, after Update Now", async () => {
    await app.run("location.hash = '#/settings'");
    await (await el("[data-tab=epg]")).click();
    await (await el("[data-testid=guide-status] .btn--primary")).click();
    await app.typeInto("Download EPG Data (Comprehensive Matching)", ["Alt_L+y"]);
    const dialog = await el("[data-testid=epg-download-dialog]");
    await waitFor(async () => /EPG Download Complete/.test(await dialog.getText()), "the guide download", 60000);
    await (await el("//*[@data-testid='epg-download-dialog']//button[normalize-space(.)='Close']")).click();

    await app.run("location.hash = '#/epg'");
    await (await el("//button[normalize-space(.)='Timeline View']")).click();
    await waitFor(async () => (await count("[data-testid=guide-timeline] .gv-block:not(.gv-block--none)")) > 0, "programmes on the timeline");
    await assertNoSeriousViolations("the guide's timeline");
    await app.screenshot("a11y-guide-timeline");

    await (await el("//button[normalize-space(.)='List View']")).click();
    await el("[data-testid=guide-list]");
    await assertNoSeriousViolations("the guide's list");
    await app.screenshot("a11y-guide-list");
  });

  it("Favourites and History, with an entry each", async () => {
    await app.run("location.hash = '#/favorites'");
    await el("[data-testid=favorites-view] [data-testid=favorite-card]");
    await assertNoSeriousViolations("Favourites");
    await app.screenshot("a11y-favorites");

    // A channel picked from the list goes into the history.
    await app.run("location.hash = '#/live-tv'");
    await waitFor(async () => (await count(".lt-row")) > 1, "the channel rows");
    await app.run("document.querySelectorAll('.lt-row')[1].click()");
    await el(".lt-row--selected");
    await app.run("location.hash = '#/history'");
    await el("[data-testid=history-view] [data-testid=history-card]");
    await assertNoSeriousViolations("History");
    await app.screenshot("a11y-history");
  });

  it("Multi-view: the channel picker and a playing slot", async () => {
    await app.run("location.hash = '#/multiview'");
    await (await el("[data-testid=multiview-slot-0]")).click();
    await el("[data-testid=multiview-picker] .mv-picker__channel");
    await waitFor(async () => (await count("[data-testid=multiview-picker] [role=status]")) === 0, "the picker's lists");
    await assertNoSeriousViolations("the channel picker");
    await app.screenshot("a11y-multiview-picker");

    await (await el("[data-testid=multiview-picker] .mv-picker__channel")).click();
    await el("[data-testid=multiview-slot-0] video");
    await assertNoSeriousViolations("Multi-view");
    await app.screenshot("a11y-multiview");
  });

  it("keeps every theme's text readable (screenshots)", async () => {
    await app.run("location.hash = '#/settings'");
    await (await el("[data-tab=appearance]")).click();
    for (const theme of ["dark", "darker", "midnight"]) {
      await (await el(`select[aria-label=Theme] option[value=${theme}]`)).click();
      await app.driver.wait(
        async () => (await app.run("return document.querySelector('select[aria-label=Theme]').value")) === theme,
        5000,
      );
      await app.screenshot(`a11y-theme-${theme}`);
      await assertNoSeriousViolations(`Settings in the ${theme} theme`);
    }
  });
});
