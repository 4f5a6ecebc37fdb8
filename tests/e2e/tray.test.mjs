// "Minimize to tray" in the real application: with a tray host on the
// session bus (a stand-in for a desktop panel) and the setting on, the close
// button only hides the window and the tray menu's "Show" brings it back as
// it was; with the setting off, or with no tray host at all, the close
// button ends the application.
import { after, afterEach, describe, it } from "node:test";
import assert from "node:assert/strict";
import { By, until } from "selenium-webdriver";
import { startApp } from "./harness/index.mjs";

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

describe("minimize to tray", () => {
  let app;

  const el = (css) => app.driver.wait(until.elementLocated(By.css(css)), 15000);
  const running = () => app.processes().some((p) => p.name === "kestroipt");
  const SWITCH = '[role=switch][aria-label="Minimize to tray"]';

  async function until_(check, what, ms = 10000) {
    const deadline = Date.now() + ms;
    while (!(await check())) {
      if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
      await sleep(50);
    }
  }

  async function openGeneral() {
    await el("[data-testid=home]");
    await app.run("location.hash = '#/settings'");
    await (await el("[data-tab=general]")).click();
    await el("[data-testid=general-tab]");
    // The page hands the setting to the core with window_set_hide_on_close
    // (at start and on each change): count the answered calls from here on.
    await app.run(`
      window.__handedOver = 0;
      const plainFetch = window.fetch;
      window.fetch = (...args) => {
        const answer = plainFetch(...args);
        if (String(args[0]).endsWith('/window_set_hide_on_close')) answer.then(() => window.__handedOver++, () => {});
        return answer;
      };`);
  }

  // Sets the switch and waits until the core has the new value.
  async function setMinimizeToTray(on) {
    const handedOver = () => app.run("return window.__handedOver");
    const before = await handedOver();
    assert.notEqual(
      await app.run(`return document.querySelector('${SWITCH}').getAttribute('aria-checked')`),
      String(on),
    );
    await (await el(SWITCH)).click();
    await until_(async () => (await handedOver()) > before, "the setting to reach the core");
  }

  afterEach(async () => {
    await app?.stop();
    app = null;
  });

  after(async () => {
    await app?.stop();
  });

  it("hides on close while a tray host shows the icon, comes back from the tray menu, and closes once the setting is off", async () => {
    app = await startApp({ trayHost: true });
    await openGeneral();
    // The icon is on the panel.
    await app.trayHost.item();
    // Off and on again through the switch: the core follows it both ways.
    await setMinimizeToTray(false);
    await setMinimizeToTray(true);

    await app.pressClose();
    await until_(async () => !(await app.windowShown()), "the window to hide");
    await sleep(1000);
    assert.equal(running(), true, "the application ended");
    assert.equal(await app.windowOpen(), true);

    await app.chooseInTrayMenu("Show");
    await until_(() => app.windowShown(), "the window to come back");
    // The same page, not a reload: still on the General tab.
    await el("[data-testid=general-tab]");

    await setMinimizeToTray(false);
    await app.pressClose();
    await until_(async () => !running(), "the application to end");
  });

  it("closes with the setting on when no tray host shows the icon", async () => {
    app = await startApp();
    await openGeneral();
    // On by default; off and on again, so that the core surely has it.
    await setMinimizeToTray(false);
    await setMinimizeToTray(true);
    await app.pressClose();
    await until_(async () => !running(), "the application to end");
  });
});
