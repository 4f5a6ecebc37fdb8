// Live TV with M3U sources as users meet them: a large public list whose
// entries carry no group-title, and a grouped list whose categories each
// keep their own scroll position.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { By, Key, until } from "selenium-webdriver";
import { startApp } from "./harness/index.mjs";
import { startPanel } from "./harness/fake-panel.mjs";
import { addM3USource } from "./harness/sources.mjs";

describe("Live TV with M3U sources", () => {
  let panel;
  let app;

  const el = (css) => app.driver.wait(until.elementLocated(By.css(css)), 15000);
  const byText = (tag, text) => app.driver.wait(until.elementLocated(By.xpath(`//${tag}[normalize-space(.)='${text}']`)), 15000);
  const pageText = (css) => app.run("return document.querySelector(arguments[0])?.textContent ?? ''", css);
  const waitFor = (check, message, ms = 20000) => app.driver.wait(check, ms, message);

  const listState = () =>
    app.run(`
      const scroller = document.querySelector('[data-testid=channel-scroll]');
      return {
        title: document.querySelector('.lt-channels__head h2')?.textContent ?? '',
        count: document.querySelector('.lt-channels__count')?.textContent ?? '',
        categories: Array.from(document.querySelectorAll('.lt-category__name')).map((n) => n.textContent),
        scrollTop: scroller ? scroller.scrollTop : -1,
        rows: Array.from(document.querySelectorAll('.lt-row__name')).map((n) => n.textContent),
      };`);

  const openCategory = (name) =>
    app.run(
      "Array.from(document.querySelectorAll('li.lt-category')).find((b) => b.textContent.trim() === arguments[0]).click()",
      name,
    );

  before(async () => {
    panel = await startPanel();
    app = await startApp();
  });

  after(async () => {
    await app?.stop();
    panel?.stop();
  });

  it("lists every channel of a playlist without group-title under All Channels", async () => {
    await el("[data-testid=home]");
    await addM3USource(app, { name: "Public List", address: `${panel.url}/m3u/gen/15000-0.m3u` });
    await app.run("location.hash = '#/live-tv'");
    await waitFor(async () => (await listState()).rows.length > 0, "channel rows");
    const state = await listState();
    await app.screenshot("live-ungrouped");
    assert.equal(state.title, "All Channels");
    assert.equal(state.count, "15000");
    assert.deepEqual(state.categories, ["All Channels"]);
    assert.equal(state.rows[0], "Channel 0 é中 HD");
  });

  it("opens each category at its own remembered offset, a new one at the top", async () => {
    await addM3USource(app, { name: "Two Groups", address: `${panel.url}/m3u/gen/2000-2.m3u` });
    await app.run("location.hash = '#/live-tv'");
    await waitFor(async () => (await listState()).title === "Group 0" && (await listState()).rows.length > 0, "Group 0");

    await app.run("const s = document.querySelector('[data-testid=channel-scroll]'); s.scrollTop = 20000; s.dispatchEvent(new Event('scroll'));");
    await waitFor(async () => !(await listState()).rows.includes("Channel 0 é中 HD"), "rows far down Group 0");
    const down = await listState();

    await openCategory("Group 1");
    await waitFor(async () => (await listState()).title === "Group 1", "Group 1");
    await waitFor(async () => (await listState()).rows[0] === "Channel 1 é中 HD", "Group 1 from its first row");
    assert.equal((await listState()).scrollTop, 0);

    await openCategory("Group 0");
    await waitFor(async () => (await listState()).title === "Group 0", "Group 0 again");
    await waitFor(async () => Math.abs((await listState()).scrollTop - down.scrollTop) <= 1, "Group 0 at its offset");
    await waitFor(async () => (await listState()).rows.some((r) => down.rows.includes(r)), "the rows seen before");
    assert.ok(!(await listState()).rows.includes("Channel 0 é中 HD"));
  });

  it("opens the mini guide over the player, plays a channel from it and offers choosing a guide channel", async () => {
    await openCategory("Group 1");
    await waitFor(async () => (await listState()).rows[0] === "Channel 1 é中 HD", "Group 1");
    await app.run("document.querySelector('.lt-row').click()");
    // Playing the channel draws its player anew: reach the Guide button of the channel now shown.
    await waitFor(async () => (await pageText(".lt-row--selected .lt-row__name")) === "Channel 1 é中 HD", "Channel 1 playing");
    await app.run("document.querySelector(\"button[title='Guide']\").click()");
    await el("[data-testid=mini-guide] .mg__row--current");
    const guide = () =>
      app.run(`
        const g = document.querySelector('[data-testid=mini-guide]');
        const now = new Date();
        now.setMinutes(now.getMinutes() < 30 ? 0 : 30);
        return {
          slots: Array.from(g.querySelectorAll('.mg__row--head .mg__cell')).map((c) => c.textContent),
          expectedFirst: String(now.getHours()).padStart(2, '0') + ':' + String(now.getMinutes()).padStart(2, '0'),
          rows: Array.from(g.querySelectorAll('.mg__row:not(.mg__row--head) .mg__name')).map((n) => n.textContent),
          current: g.querySelector('.mg__row--current .mg__name')?.textContent,
          height: g.getBoundingClientRect().height,
        };`);
    await waitFor(async () => (await guide()).rows.length > 0, "the mini guide's rows");
    const first = await guide();
    await app.screenshot("mini-guide");
    assert.equal(first.slots.length, 8);
    assert.equal(first.slots[0], first.expectedFirst);
    assert.equal(first.current, "Channel 1 é中 HD");
    assert.equal(first.rows.length, 26); // the first channel and the 25 after it
    assert.ok(first.height <= 400, `grid height ${first.height}`);

    await app.run(
      "Array.from(document.querySelectorAll('.mg__name')).find((n) => n.textContent === arguments[0]).click()",
      first.rows[2],
    );
    await waitFor(
      async () => (await pageText(".lt-row--selected .lt-row__name")) === first.rows[2],
      "the channel chosen in the mini guide playing",
    );
    await waitFor(async () => (await guide()).current === first.rows[2], "its row marked in the mini guide");

    await app.run("document.querySelector('.mg__row--current .mg__map').click()");
    await el("[data-testid=guide-channel-dialog]");
    await app.screenshot("guide-channel-dialog");
    await app.driver.actions().sendKeys(Key.ESCAPE).perform();
    await waitFor(async () => (await app.run("return !document.querySelector('[data-testid=guide-channel-dialog]')")), "the dialog closed");
    assert.ok(await app.run("return !!document.querySelector('[data-testid=mini-guide]')"), "Escape closes the dialog only");
    await app.driver.actions().sendKeys(Key.ESCAPE).perform();
    await waitFor(async () => (await app.run("return !document.querySelector('[data-testid=mini-guide]')")), "the mini guide closed");
  });
});
