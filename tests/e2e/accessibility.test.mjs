// Accessibility in the real web view: axe-core's rules on the home page,
// Settings, the Add Playlist dialog, Live TV with a channel playing and the
// open search (any serious or critical violation fails, each one named); the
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

  /** axe-core over the whole page; the serious and critical violations, one per rule. */
  async function violations() {
    if (!(await app.run("return !!window.axe"))) await app.run(axeSource);
    const found = await app.runAsync(`
      const result = await window.axe.run(document, { resultTypes: ["violations"] });
      return result.violations
        .filter((v) => v.impact === "serious" || v.impact === "critical")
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
    await addXtreamSource(app, { name: "Fake Panel", server: panel.url });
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
    try {
      await assertNoSeriousViolations("the open search");
    } finally {
      await press(Key.ESCAPE);
    }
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
