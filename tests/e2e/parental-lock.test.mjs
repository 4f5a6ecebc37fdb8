// The parental lock where content is opened, not only where it is listed: a
// channel watched and put into a Multi-view slot, whose group is then locked,
// is gone from History, does not play from a link to it, and its restored
// Multi-view slot stays dark, until the PIN unlocks the lock.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { By, Key, until } from "selenium-webdriver";
import { startApp } from "./harness/index.mjs";
import { startPanel } from "./harness/fake-panel.mjs";
import { addM3USource } from "./harness/sources.mjs";

// The generated playlist puts channel i in group i % 3 at position i + 1.
const LOCKED = { name: "Channel 2 é中 HD", id: "3", group: "Group 2", address: "/live/u/p/2.ts" };
const OPEN = { name: "Channel 0 é中 HD", group: "Group 0" };
const PIN = "2468";

describe("the parental lock where content is opened", () => {
  let panel;
  let app;

  const el = (css) => app.driver.wait(until.elementLocated(By.css(css)), 20000);
  const waitFor = (check, message, ms = 20000) => app.driver.wait(check, ms, message);
  const go = (path) => app.run("location.hash = arguments[0]", `#${path}`);
  const clickByText = (css, text) =>
    app.run(
      `const found = Array.from(document.querySelectorAll(arguments[0])).find((e) => e.textContent.trim().startsWith(arguments[1]));
       if (found) found.click();
       return !!found;`,
      css,
      text,
    );
  const historyNames = () =>
    app.run("return Array.from(document.querySelectorAll('.lib-card__name')).map((n) => n.textContent)");
  const slotState = (id) =>
    app.run(
      `const slot = document.querySelector('[data-testid=multiview-slot-' + arguments[0] + ']');
       return { locked: slot?.dataset.locked === 'true', video: !!slot?.querySelector('video'),
                name: slot?.querySelector('.mv-slot__name')?.textContent ?? null };`,
      id,
    );

  async function playInLiveTv(channel) {
    await go("/live-tv");
    await waitFor(async () => clickByText("li.lt-category", channel.group), `the group ${channel.group}`);
    await waitFor(async () => clickByText(".lt-row .lt-row__name", channel.name), `the row of ${channel.name}`);
    await waitFor(
      async () =>
        (await app.run("return document.querySelector('.lt-row--selected .lt-row__name')?.textContent")) ===
        channel.name,
      `${channel.name} selected`,
    );
  }

  async function fillSlot(slot, channel) {
    await (await el(`[data-testid=multiview-slot-${slot}]`)).click();
    await el("[data-testid=multiview-picker]");
    // The picker opens on its first category by itself: choose the group once it has (a pick made
    // before would be replaced by that first category).
    await waitFor(
      async () =>
        app.run(`const picker = document.querySelector('[data-testid=multiview-picker]');
                 return !picker.querySelector('[role=status]') && !!picker.querySelector('.mv-picker__channel');`),
      "the picker's first category",
    );
    await waitFor(
      async () => clickByText("[data-testid=multiview-picker] button", channel.group),
      "the picker's group",
    );
    await waitFor(
      async () => clickByText("[data-testid=multiview-picker] .mv-picker__channel", channel.name),
      `the tile of ${channel.name}`,
    );
    await waitFor(
      async () => (await app.driver.findElements(By.css("[data-testid=multiview-picker]"))).length === 0,
      "the picker to close",
    );
  }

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

  it("keeps a locked group's channel out of History, a link and a restored Multi-view slot until the PIN is given", async () => {
    await playInLiveTv(OPEN);
    await playInLiveTv(LOCKED);
    await go("/multiview");
    await fillSlot(0, LOCKED);
    await fillSlot(1, OPEN);
    assert.deepEqual(await slotState(0), { locked: false, video: true, name: LOCKED.name });

    // A PIN (which turns the lock on) and the group locked behind it.
    await go("/settings");
    await (await el("[data-tab=parental]")).click();
    await (await el("input[aria-label='Enter 4-digit PIN']")).sendKeys(PIN);
    await (await el("input[aria-label='Confirm PIN']")).sendKeys(PIN, Key.ENTER);
    await el("[data-testid=parental-manage] .content-tile");
    await waitFor(async () => clickByText(".content-tile", LOCKED.group), "the group's tile");
    await waitFor(
      async () => (await app.run("return document.querySelectorAll('.content-tile--locked').length")) === 1,
      "the group shown locked",
    );

    // History lists what was watched of the open group only.
    await go("/history");
    await waitFor(async () => (await historyNames()).includes(OPEN.name), "the open channel in History");
    assert.ok(!(await historyNames()).includes(LOCKED.name), "the locked channel is not in History");

    // A link that plays the locked channel (as History, Favorites and search send it) is refused.
    await go(`/live-tv?playChannelId=${LOCKED.id}`);
    await waitFor(
      async () =>
        (await app.run("return document.querySelector('.toast')?.textContent ?? ''")).includes("Parental lock"),
      "the refusal told",
    );
    assert.notEqual(
      await app.run("return document.querySelector('.lt-row--selected .lt-row__name')?.textContent ?? null"),
      LOCKED.name,
    );
    const sources = await app.run(
      "return Array.from(document.querySelectorAll('video')).map((v) => decodeURIComponent(v.currentSrc || v.src))",
    );
    assert.ok(!sources.some((src) => src.includes(LOCKED.address)), `the locked channel does not play: ${sources}`);

    // The Multi-view comes back with the locked slot dark and the other one playing.
    await go("/multiview");
    await waitFor(async () => (await slotState(1)).video, "the open slot playing");
    assert.deepEqual(await slotState(0), { locked: true, video: false, name: LOCKED.name });
    await app.screenshot("parental-lock-multiview");

    // The header's lock button takes the PIN: everything comes back.
    await (await el("[data-testid=parental-lock]")).click();
    await (await el("input[placeholder='••••']")).sendKeys(PIN, Key.ENTER);
    await waitFor(async () => (await slotState(0)).video, "the slot playing after unlocking");
    await go("/history");
    await waitFor(async () => (await historyNames()).includes(LOCKED.name), "the channel back in History");
  });
});
