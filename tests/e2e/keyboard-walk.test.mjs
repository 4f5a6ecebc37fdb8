// A keyboard-only evening in the real application against the fake panel:
// add an Xtream source, open Live TV, pick a category and play a channel
// from the list, pause and resume it, change channel by the arrow, then find
// another channel with the search and open it. Keys only, no clicks. After every step the focus is
// on an element (never the page body) that shows that it has the focus.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { Key } from "selenium-webdriver";
import { artifactsDir, startApp } from "./harness/index.mjs";
import { startPanel } from "./harness/fake-panel.mjs";

// What the focused element is, and whether its focus can be seen.
const FOCUSED = `
  const e = document.activeElement;
  if (!e || e === document.body || e === document.documentElement) return null;
  const style = getComputedStyle(e);
  return {
    tag: e.tagName.toLowerCase(),
    role: e.getAttribute("role") ?? "",
    name: (e.getAttribute("aria-label") ?? e.getAttribute("placeholder") ?? e.textContent ?? "").trim().slice(0, 60),
    testId: e.getAttribute("data-testid") ?? "",
    tab: e.getAttribute("data-tab") ?? "",
    seen: (style.outlineStyle !== "none" && style.outlineWidth !== "0px") || (style.boxShadow !== "" && style.boxShadow !== "none"),
  };`;

const describeFocus = (f) => `${f.tag}${f.role ? `[role=${f.role}]` : ""} "${f.name}"`;

describe("keyboard only", () => {
  let panel;
  let app;

  const press = (...keys) => app.driver.actions().sendKeys(...keys).perform();
  const chord = (modifier, key) => app.driver.actions().keyDown(modifier).sendKeys(key).keyUp(modifier).perform();
  const focused = () => app.run(FOCUSED);

  /**
   * Focus is on an element, not the body, and its focus indicator shows. A
   * view or dialog just drawn may move the focus as it appears: give it a
   * moment to land before judging.
   */
  async function focusShown(step) {
    await app.driver.wait(async () => (await focused()) !== null, 3000).catch(() => {});
    const focus = await focused();
    if (!focus) await app.screenshot(`keyboard-walk-lost-${step.replace(/\W+/g, "-")}`);
    assert.ok(focus, `${step}: the focus fell to the page body`);
    assert.ok(focus.seen, `${step}: ${describeFocus(focus)} has the focus but shows no focus indicator`);
    return focus;
  }

  /** Presses Tab (Shift+Tab with `back`) until the focused element matches; none if it already does. */
  async function tabTo(step, matches, { back = false } = {}) {
    const now = await focused();
    if (now && matches(now)) return focusShown(step);
    const seen = [];
    for (let i = 0; i < 80; i += 1) {
      if (back) await chord(Key.SHIFT, Key.TAB);
      else await press(Key.TAB);
      const focus = await focused();
      if (focus && matches(focus)) return focusShown(step);
      seen.push(focus ? describeFocus(focus) : "body");
    }
    assert.fail(`${step}: Tab never reached it; went through ${seen.join(", ")}`);
  }

  /** Waits until the focused element matches (after a key that moves the focus itself). */
  async function focusLandsOn(step, matches) {
    await app.driver.wait(async () => {
      const focus = await focused();
      return focus !== null && matches(focus);
    }, 10000, `${step}: the focus to land`).catch(async (error) => {
      const focus = await focused();
      throw new Error(`${error.message}; it is on ${focus ? describeFocus(focus) : "the page body"}`);
    });
    return focusShown(step);
  }

  /** The name of the option the focused list or combobox names as active. */
  const announced = () =>
    app.run(`
      const id = document.activeElement?.getAttribute("aria-activedescendant");
      const option = id ? document.getElementById(id) : null;
      return option?.querySelector("[class$=__name]")?.textContent ?? null;`);

  /** Arrows through the focused list until `name` is its active option. */
  async function arrowTo(step, name) {
    await press(Key.HOME);
    for (let i = 0; i < 40 && (await announced()) !== name; i += 1) await press(Key.ARROW_DOWN);
    assert.equal(await announced(), name, `${step}: ${name} is the list's active option`);
    await focusShown(step);
  }

  const playing = () => app.run("return document.querySelector('[role=option][aria-selected=true] .lt-row__name')?.textContent ?? ''");
  const videoTime = () => app.run("const v = document.querySelector('video'); return v ? v.currentTime : -1");

  /** `name` is the playing channel and its video's clock moves on by two seconds. */
  async function clockRuns(name) {
    await app.driver.wait(async () => (await playing()) === name, 10000, `${name} to be the playing channel`);
    let start = -1;
    await app.driver
      .wait(async () => {
        const now = await videoTime();
        if (now > 0 && start < 0) start = now;
        return start >= 0 && now >= start + 2;
      }, 45000)
      .catch(async () => {
        await app.screenshot(`keyboard-walk-still-${name.replace(/\W+/g, "")}`);
        assert.fail(`${name}: the video's currentTime did not advance; panel saw ${(await panel.paths()).join(" ")}`);
      });
    assert.equal(await playing(), name, "no other channel took over while it played");
  }

  before(async () => {
    panel = await startPanel({ media: true });
    app = await startApp();
  });

  after(async () => {
    if (app) {
      mkdirSync(artifactsDir, { recursive: true });
      writeFileSync(join(artifactsDir, "keyboard-walk-app.log"), app.log.join(""));
    }
    await app?.stop();
    panel?.stop();
  });

  it("adds a source, plays, pauses and resumes a channel, and opens a search result, by keys alone", async () => {
    // Settings, from the header.
    await tabTo("the header's Settings button", (f) => f.name === "Settings" && f.tag === "button");
    await press(Key.ENTER);
    await app.waitForElement("[data-tab=playlists]");
    await focusShown("Settings opened");
    await tabTo("the Playlists tab", (f) => f.role === "tab");
    for (let i = 0; i < 12 && (await focused())?.tab !== "playlists"; i += 1) await press(Key.ARROW_UP);
    await focusShown("the Playlists tab");
    await tabTo("the add button", (f) => f.tag === "button" && /Add Playlist/i.test(f.name));
    await press(Key.ENTER);
    await app.waitForElement("[data-testid=playlist-dialog]");
    await focusShown("the Add Playlist dialog opened");

    // The dialog's fields, in order; Enter in the last one adds the source.
    await tabTo("the name field", (f) => f.name === "My IPTV");
    await press("Fake Panel");
    await tabTo("the server field", (f) => f.name === "http://example.com:8080");
    await press(panel.url);
    await tabTo("the user name field", (f) => f.name === "Username");
    await press("testuser");
    await tabTo("the password field", (f) => f.name === "Password");
    await press("testpass", Key.ENTER);
    await app.driver.wait(
      async () =>
        (await app.run("return document.querySelector('[data-testid=source-switcher]')?.textContent ?? ''")).includes(
          "Fake Panel",
        ),
      120000,
      "Fake Panel to be the active source",
    );
    await app.driver.wait(async () => !(await app.run("return !!document.querySelector('[data-testid=playlist-dialog]')")), 10000);
    await focusShown("the source added");

    // Live TV, from the home page's tile.
    await tabTo("the header's Home button", (f) => f.name === "Home" && f.tag === "button");
    await press(Key.ENTER);
    await app.waitForElement("[data-testid=home]");
    await focusShown("the home page opened");
    await tabTo("the Live TV tile", (f) => /^Live TV/.test(f.name));
    await press(Key.ENTER);
    await app.waitForElement("[role=listbox][aria-label=Categories] [role=option]", 30000);
    await focusShown("Live TV opened");

    await tabTo("the category list", (f) => f.role === "listbox" && f.name === "Categories");
    await arrowTo("the Sports category", "Sports");
    await press(Key.ENTER);
    await app.driver.wait(
      async () =>
        (await app.run(
          "return document.querySelector('[aria-label=Categories] [aria-selected=true] .lt-category__name')?.textContent",
        )) === "Sports",
      10000,
      "Sports to be the selected category",
    );
    await focusShown("Sports selected");

    await tabTo("the channel list", (f) => f.role === "listbox" && f.name === "Sports");
    await arrowTo("the Sports HD row", "Sports HD");
    await app.screenshot("keyboard-walk-channel-list");
    await press(Key.ENTER);
    await clockRuns("Sports HD");
    await focusShown("Sports HD playing");

    // Space pauses and resumes the player once it has the focus.
    await tabTo("the player", (f) => f.testId === "video-player");
    const paused = () => app.run("return document.querySelector('video')?.paused");
    await press(Key.SPACE);
    await app.driver.wait(async () => (await paused()) === true, 5000, "the video to pause");
    await focusShown("paused");
    const at = await videoTime();
    await press(Key.SPACE);
    await app.driver.wait(async () => (await paused()) === false, 5000, "the video to play again");
    await app.driver.wait(async () => (await videoTime()) >= at + 1, 20000, "the clock to move on after resuming");
    await focusShown("resumed");

    // Channel down by the arrow while the player has the focus; the new
    // channel's player keeps it.
    await press(Key.ARROW_DOWN);
    await clockRuns("Entertainment");
    await focusLandsOn("Entertainment playing", (f) => f.testId === "video-player");

    // The search, opened from the channel list, and its result opened by Enter.
    await tabTo("the channel list again", (f) => f.role === "listbox" && f.name === "Sports", { back: true });
    await chord(Key.CONTROL, "k");
    await focusLandsOn("the open search", (f) => f.role === "combobox");
    await press("news 24");
    await app.driver.wait(async () => (await announced()) === "News 24/7", 10000, "News 24/7 to be announced");
    await app.screenshot("keyboard-walk-search");
    await press(Key.ENTER);
    await app.driver.wait(async () => !(await app.run("return !!document.querySelector('[data-testid=global-search]')")), 5000);
    await focusLandsOn("the search closed", (f) => f.role === "listbox" && f.name === "Sports");
    await clockRuns("News 24/7");
    await focusShown("News 24/7 playing");
  });
});
