// The General, Player and Appearance settings in the real application: the
// start-with-system switch follows the autostart entry even when something
// else writes or removes it, and "Clear Storage" starts the application over.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { By, until } from "selenium-webdriver";
import { startApp } from "./harness/index.mjs";
import { startPanel } from "./harness/fake-panel.mjs";
import { addM3USource } from "./harness/sources.mjs";

describe("general, player and appearance settings", () => {
  let panel;
  let app;

  const el = (css) => app.driver.wait(until.elementLocated(By.css(css)), 15000);
  const waitFor = (check, message, ms = 20000) => app.driver.wait(check, ms, message);
  const autostartSwitch = () =>
    app.run(
      "return document.querySelector('[role=switch][aria-label=\"Auto-start on system boot\"]')?.getAttribute('aria-checked') ?? null",
    );
  // Another tab first, so the General tab is shown afresh.
  const reopenGeneral = async () => {
    await app.run("location.hash = '#/settings'");
    await (await el("[data-tab=player]")).click();
    await el("[data-testid=player-tab]");
    await (await el("[data-tab=general]")).click();
    await el("[data-testid=general-tab]");
  };

  before(async () => {
    panel = await startPanel();
    app = await startApp();
    await el("[data-testid=home]");
  });

  after(async () => {
    await app?.stop();
    panel?.stop();
  });

  it("shows each tab", async () => {
    await app.run("location.hash = '#/settings'");
    for (const tab of ["general", "player", "appearance"]) {
      await (await el(`[data-tab=${tab}]`)).click();
      await el(`[data-testid=${tab}-tab]`);
      await app.screenshot(`settings-${tab}`);
    }
  });

  it("follows an autostart entry made and removed outside the application", async () => {
    const entry = join(app.home, ".config/autostart/kestroipt.desktop");
    await reopenGeneral();
    await waitFor(async () => (await autostartSwitch()) === "false", "the switch off without an entry");

    mkdirSync(join(app.home, ".config/autostart"), { recursive: true });
    writeFileSync(entry, "[Desktop Entry]\nType=Application\nName=KestroIPT\nExec=/usr/bin/kestroipt\n");
    await reopenGeneral();
    await waitFor(async () => (await autostartSwitch()) === "true", "the switch on after the entry appeared");

    rmSync(entry);
    await reopenGeneral();
    await waitFor(async () => (await autostartSwitch()) === "false", "the switch off after the entry went");
  });

  it("clears every stored thing and ends on No Playlist Configured", async () => {
    await addM3USource(app, { name: "Short List", address: `${panel.url}/m3u/gen/30-3.m3u` });
    await reopenGeneral();
    await el("[data-testid=refresh-status]");
    await app.screenshot("settings-general-source");
    await (await app.driver.findElement(By.xpath("//button[normalize-space(.)='Clear Storage']"))).click();
    const dialog = await el("[role=dialog]");
    assert.match(
      await app.run("return arguments[0].textContent", dialog),
      /This will clear all app data and reload\. Continue\?/,
    );
    await (await dialog.findElement(By.xpath(".//button[normalize-space(.)='Clear Storage']"))).click();

    await waitFor(
      async () =>
        (await app.run("return document.querySelector('[data-testid=home] h1')?.textContent ?? ''")) ===
        "No Playlist Configured",
      "the home page without a source",
    );
    assert.match(
      await app.run("return document.querySelector('[data-testid=source-switcher]')?.textContent ?? ''"),
      /No Playlist/,
    );
    await app.screenshot("settings-cleared");
  });
});
