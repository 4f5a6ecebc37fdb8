// Content filters and the parental lock as a user meets them: a category
// hidden in the content manager is gone from Live TV; a category locked
// behind a PIN is gone until the PIN is given.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { By, Key, until } from "selenium-webdriver";
import { startApp } from "./harness/index.mjs";
import { startPanel } from "./harness/fake-panel.mjs";
import { addM3USource } from "./harness/sources.mjs";

describe("content filters and the parental lock", () => {
  let panel;
  let app;

  const el = (css) => app.driver.wait(until.elementLocated(By.css(css)), 15000);
  const pageText = (css) => app.run("return document.querySelector(arguments[0])?.textContent ?? ''", css);
  const waitFor = (check, message, ms = 20000) => app.driver.wait(check, ms, message);
  const liveCategories = () =>
    app.run("return Array.from(document.querySelectorAll('.lt-category__name')).map((n) => n.textContent)");
  const clickTile = (name) =>
    app.run(
      "Array.from(document.querySelectorAll('.content-tile')).find((t) => t.querySelector('.content-tile__name').textContent === arguments[0]).click()",
      name,
    );
  const openSettingsTab = async (id) => {
    await app.run("location.hash = '#/settings'");
    await (await el(`[data-tab=${id}]`)).click();
  };
  const openLiveTv = async () => {
    await app.run("location.hash = '#/live-tv'");
    await waitFor(async () => (await liveCategories()).includes("All Channels"), "Live TV categories");
  };

  before(async () => {
    panel = await startPanel();
    app = await startApp();
    await el("[data-testid=home]");
    await addM3USource(app, { name: "Groups", address: `${panel.url}/m3u/gen/300-3.m3u` });
  });

  after(async () => {
    await app?.stop();
    panel?.stop();
  });

  it("hides a category in the content manager and Live TV no longer lists it", async () => {
    await openLiveTv();
    await waitFor(async () => (await liveCategories()).includes("Group 1"), "Group 1 listed");

    await openSettingsTab("content");
    await el("[data-testid=content-live] .content-tile");
    await clickTile("Group 1");
    await waitFor(
      async () => (await app.run("return document.querySelectorAll('.content-tile--hidden').length")) === 1,
      "the tile shown hidden",
    );
    await app.screenshot("content-manager");

    await openLiveTv();
    await waitFor(async () => (await liveCategories()).includes("Group 0"), "Group 0 listed");
    assert.ok(!(await liveCategories()).includes("Group 1"), "Group 1 is hidden");
    await app.screenshot("live-without-hidden");
  });

  it("locks a category behind a new PIN; Live TV asks for it and shows the category again", async () => {
    await openSettingsTab("parental");
    await (await el("input[aria-label='Enter 4-digit PIN']")).sendKeys("2468");
    await (await el("input[aria-label='Confirm PIN']")).sendKeys("2468", Key.ENTER);
    await el("[data-testid=parental-manage] .content-tile");
    await clickTile("Group 2");
    await waitFor(
      async () => (await app.run("return document.querySelectorAll('.content-tile--locked').length")) === 1,
      "the tile shown locked",
    );
    await app.screenshot("parental-manage");

    await openLiveTv();
    await waitFor(async () => (await liveCategories()).includes("Group 0"), "Group 0 listed");
    assert.ok(!(await liveCategories()).includes("Group 2"), "Group 2 is locked");

    await (await el(".lt-locked")).click();
    const field = await el("#live-pin");
    await app.screenshot("pin-asked");
    await field.sendKeys("1111", Key.ENTER);
    await waitFor(async () => (await pageText(".pin-form__error")) === "Incorrect PIN", "a wrong PIN refused");
    await field.sendKeys("2468", Key.ENTER);
    await waitFor(async () => (await liveCategories()).includes("Group 2"), "Group 2 back after unlocking");
    assert.ok(!(await liveCategories()).includes("Group 1"), "a hidden category stays hidden when unlocked");
  });
});
