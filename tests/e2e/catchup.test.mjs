// Catch-up as a user gets it: an Xtream account whose panel keeps an archive
// for one channel, "Update Now", the TV Guide marking that channel's past
// programmes, a click playing one from its start through the panel's
// timeshift address (in the panel's time zone), and the mini guide's marks.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { By, until } from "selenium-webdriver";
import { artifactsDir, startApp } from "./harness/index.mjs";
import { startPanel } from "./harness/fake-panel.mjs";
import { addXtreamSource } from "./harness/sources.mjs";

const QUESTION_TITLE = "Download EPG Data (Comprehensive Matching)";
// The fake panel's zone (tests/fake_panel/xtream.py): UTC+05:30 all year.
const PANEL_OFFSET_MINUTES = 330;

/** "YYYY-MM-DD:HH-MM" of a moment in the panel's zone. */
function panelTime(ms) {
  return new Date(ms + PANEL_OFFSET_MINUTES * 60_000)
    .toISOString()
    .slice(0, 16)
    .replace("T", ":")
    .replace(/:(\d\d)$/, "-$1");
}

describe("catch-up", () => {
  let panel;
  let app;

  const el = (css) => app.driver.wait(until.elementLocated(By.css(css)), 15000);
  const byText = (tag, text) =>
    app.driver.wait(until.elementLocated(By.xpath(`//${tag}[normalize-space(.)='${text}']`)), 15000);
  const pageText = (css) => app.run("return document.querySelector(arguments[0])?.textContent ?? ''", css);
  const waitFor = (check, message, ms = 20000) => app.driver.wait(check, ms, message);
  const videoTime = () => app.run("const v = document.querySelector('video'); return v ? v.currentTime : -1");

  // The video's clock moves on by two seconds; a start the web view held back gets the Play button.
  async function waitPlaying(label) {
    let start = -1;
    try {
      await waitFor(async () => {
        const now = await videoTime();
        if (now > 0 && start < 0) start = now;
        if (now <= 0) await app.run("document.querySelector('button.kp-controls__center[aria-label=Play]')?.click()");
        return start >= 0 && now >= start + 2;
      }, `${label}: the video's currentTime to advance`, 45000);
    } catch (error) {
      await app.screenshot(`catchup-failed-${label}`);
      mkdirSync(artifactsDir, { recursive: true });
      writeFileSync(join(artifactsDir, `catchup-failed-${label}.log`), app.log.join(""));
      throw new Error(`${error.message}; panel saw ${(await panel.paths()).join(" ")}`);
    }
  }

  async function waitForRequest(path, label) {
    try {
      await waitFor(async () => (await panel.paths()).includes(path), label);
    } catch (error) {
      await app.screenshot(`catchup-failed-${label.replace(/\W+/g, "-")}`);
      throw new Error(`${error.message}: ${path}; panel saw ${(await panel.paths()).join(" ")}`);
    }
  }

  before(async () => {
    panel = await startPanel({ media: true });
    app = await startApp();
    await el("[data-testid=home]");
  });

  after(async () => {
    await app?.stop();
    panel?.stop();
  });

  it("plays a past programme of an archive channel from the guide, from its start, in the panel's time", async () => {
    // The panel's guide around now: yesterday, today and the next days.
    await addXtreamSource(app, { name: "Archive Panel", server: `${panel.url}/guide-now` });

    await app.run("location.hash = '#/settings'");
    await (await el("[data-tab=epg]")).click();
    await (await el("[data-testid=guide-status] .btn--primary")).click();
    await app.typeInto(QUESTION_TITLE, ["Alt_L+y"]);
    const dialog = await el("[data-testid=epg-download-dialog]");
    await waitFor(async () => /EPG Download Complete/.test(await dialog.getText()), "the guide download", 60000);
    await (await byText("button", "Close")).click();

    // The guide: News 24/7 (stream 1) keeps three days; its channel mates keep none.
    await app.run("location.hash = '#/epg'");
    await (await byText("span", "Sports")).click();
    await waitFor(
      async () => app.run("return document.querySelectorAll('.gv-block--catchup').length > 0"),
      "marked programmes",
    );
    const marks = await app.run(`
      return Array.from(document.querySelectorAll('.gv-row')).map((row) => ({
        channel: row.querySelector('.gv-row__name').textContent,
        marked: row.querySelectorAll('.gv-block--catchup').length,
      }));`);
    assert.ok(marks.find((r) => r.channel === "News 24/7").marked > 0, JSON.stringify(marks));
    assert.ok(marks.filter((r) => r.channel !== "News 24/7").every((r) => r.marked === 0), JSON.stringify(marks));
    await app.screenshot("catchup-guide-timeline");

    // An ended programme when today has one already, else the running one (played from its start).
    const title = await app.run(`
      const blocks = Array.from(document.querySelectorAll('.gv-block--catchup'));
      const block = blocks.filter((b) => b.classList.contains('gv-block--past')).pop() ?? blocks[0];
      const title = block.querySelector('.gv-block__title').textContent;
      block.click();
      return title;`);
    const schedule = await (await fetch(`${panel.url}/__guide/schedule?index=0`)).json();
    const programme = schedule.find((p) => p.title === title);
    assert.ok(programme, `"${title}" is on the panel's guide`);
    const minutes = Math.ceil((programme.end - programme.start) / 60_000);
    const address = `/guide-now/timeshift/testuser/testpass/${minutes}/${panelTime(programme.start)}/1.ts`;
    await waitForRequest(address, "the programme's timeshift address");
    await waitPlaying("from the guide");
    assert.equal(await pageText("[data-testid=catch-up-playing] .lt-catchup__title"), title);
    await app.screenshot("catchup-playing");

    // The mini guide marks what the archive holds too (at least the programme on now).
    await (await el("button[title=Guide]")).click();
    await waitFor(
      async () =>
        app.run(
          "return document.querySelectorAll('#miniguide-channel-1 .mg__cell--catchup').length > 0 && document.querySelectorAll('.mg__row:not(#miniguide-channel-1) .mg__cell--catchup').length === 0",
        ),
      "the mini guide's marks on News 24/7 only",
    );
    await app.screenshot("catchup-mini-guide");

    // The recording runs out (the panel's file is half a minute long); LIVE then plays the channel live again.
    await app.driver.actions().sendKeys("\uE00C").perform(); // Escape closes the mini guide
    await waitFor(
      async () => app.run("const v = document.querySelector('video'); return !v || v.ended || !!document.querySelector('.lt-unavailable')"),
      "the recording to end",
      60000,
    );
    await app.screenshot("catchup-ended");
    const livePaths = (await panel.paths()).length;
    await (await el("[data-testid=catch-up-playing] button")).click();
    await waitFor(
      async () => (await panel.paths()).slice(livePaths).some((p) => /\/live\/testuser\/testpass\/1\./.test(p)),
      "the live stream to be asked for",
    );
    await waitPlaying("back to live");
    assert.equal(await app.run("return document.querySelector('[data-testid=catch-up-playing]') === null"), true);
  });
});
