// Zapping as on a television, in the real application against the fake
// panel's real media: channel down, a typed number, the last channel, and the
// desktop's media controls (MPRIS on the run's own session bus) reading the
// title and moving to the next channel. Each change is checked by the new
// channel's clock moving on.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { By, Key, until } from "selenium-webdriver";
import { artifactsDir, startApp } from "./harness/index.mjs";
import { startPanel } from "./harness/fake-panel.mjs";
import { addXtreamSource } from "./harness/sources.mjs";

const MPRIS = ["--dest", "org.mpris.MediaPlayer2.kestroipt", "--object-path", "/org/mpris/MediaPlayer2"];

describe("zapping", () => {
  let panel;
  let app;

  const press = (...keys) => app.driver.actions().sendKeys(...keys).perform();
  const playing = () => app.run("return document.querySelector('.lt-row--selected .lt-row__name')?.textContent ?? ''");
  const waitOn = (name) => app.driver.wait(async () => (await playing()) === name, 8000, `${name} to be playing`);
  const streamOf = {
    "News 24/7": "/live/testuser/testpass/1.ts",
    "Sports HD": "/live/testuser/testpass/2.ts",
    Entertainment: "/live/testuser/testpass/3.ts",
  };

  // The channel `name` is selected, its stream was asked for, and the
  // video's clock moves on by two seconds.
  async function waitPlaying(name) {
    await waitOn(name);
    const time = () => app.run("const v = document.querySelector('video'); return v ? v.currentTime : -1");
    let start = -1;
    try {
      await app.driver.wait(async () => {
        const now = await time();
        if (now > 0 && start < 0) start = now;
        return start >= 0 && now >= start + 2;
      }, 45000);
    } catch {
      await app.screenshot(`zapping-failed-${name.replace(/\W/g, "")}`);
      assert.fail(`${name}: the video's currentTime did not advance; panel saw ${(await panel.paths()).join(" ")}`);
    }
    assert.ok((await panel.paths()).includes(streamOf[name]), `${name}'s stream was asked for`);
    assert.equal(await playing(), name, "no other channel took over while it played");
  }

  const mprisGet = (iface, property) =>
    app.gdbus("call", "--session", ...MPRIS, "--method", "org.freedesktop.DBus.Properties.Get", iface, property);

  before(async () => {
    panel = await startPanel({ media: true });
    app = await startApp();
  });

  after(async () => {
    if (app) {
      mkdirSync(artifactsDir, { recursive: true });
      writeFileSync(join(artifactsDir, "zapping-app.log"), app.log.join(""));
    }
    await app?.stop();
    panel?.stop();
  });

  it("changes channels by Page Down (wrapping to the first), a typed number and Backspace, each playing", async () => {
    await addXtreamSource(app, { name: "Fake Panel", server: panel.url });
    await app.run("location.hash = '#/live-tv'");
    const category = await app.driver.wait(
      until.elementLocated(By.xpath("//li[contains(@class,'lt-category')]/span[normalize-space(.)='Sports']")),
      20000,
    );
    await category.click();
    const row = await app.driver.wait(
      until.elementLocated(By.xpath("//div[contains(@class,'lt-row')]//span[normalize-space(.)='Entertainment']")),
      20000,
    );
    await row.click();
    await waitPlaying("Entertainment");

    await panel.reset();
    await press(Key.PAGE_DOWN);
    await waitPlaying("News 24/7");

    // The number shows large over the player as it is typed.
    await panel.reset();
    await press("2");
    await app.driver.wait(
      async () => (await app.run("return document.querySelector('[data-testid=zap-overlay]')?.textContent ?? ''")) === "2",
      3000,
      "the typed number over the player",
    );
    await app.screenshot("zapping-number");
    await waitPlaying("Sports HD");

    await panel.reset();
    await press(Key.BACK_SPACE);
    await waitPlaying("News 24/7");
  });

  it("shows the playing channel to the desktop's media controls and takes their Next", async () => {
    await app.driver.wait(
      async () => (await mprisGet("org.mpris.MediaPlayer2.Player", "Metadata")).includes("'xesam:title': <'News 24/7'>"),
      5000,
      "the title on the session bus",
    );
    assert.equal(await mprisGet("org.mpris.MediaPlayer2.Player", "PlaybackStatus"), "(<'Playing'>,)");
    assert.equal(await mprisGet("org.mpris.MediaPlayer2", "Identity"), "(<'KestroIPT'>,)");

    await panel.reset();
    await app.gdbus("call", "--session", ...MPRIS, "--method", "org.mpris.MediaPlayer2.Player.Next");
    await waitPlaying("Sports HD");
    assert.match(await mprisGet("org.mpris.MediaPlayer2.Player", "Metadata"), /'xesam:title': <'Sports HD'>/);
  });

  it("lists every shortcut on ? and closes the list on ? again", async () => {
    await press("?");
    await app.waitForElement("[data-testid=shortcut-help]");
    await app.screenshot("zapping-shortcuts");
    const text = await app.run("return document.querySelector('[data-testid=shortcut-help]').textContent");
    for (const action of ["Next channel", "Back to the last channel", "Fullscreen", "Search channels, movies and series"]) {
      assert.ok(text.includes(action), `the list names "${action}"`);
    }
    await press("?");
    await app.driver.wait(
      async () => !(await app.run("return !!document.querySelector('[data-testid=shortcut-help]')")),
      3000,
      "the list to close",
    );
  });
});
