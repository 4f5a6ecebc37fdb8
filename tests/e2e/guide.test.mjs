// The programme guide as a user gets it: a source with a guide address (or
// the provider's own guide), "Update Now" in Settings → TV Guide, the
// download dialog to its end, and the programmes in Live TV.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { By, Key, until } from "selenium-webdriver";
import { startApp } from "./harness/index.mjs";
import { startPanel } from "./harness/fake-panel.mjs";
import { addM3USource, addXtreamSource } from "./harness/sources.mjs";

const QUESTION_TITLE = "Download EPG Data (Comprehensive Matching)";

describe("TV guide download", () => {
  let panel;
  let app;

  const el = (css) => app.driver.wait(until.elementLocated(By.css(css)), 15000);
  const byText = (tag, text) =>
    app.driver.wait(until.elementLocated(By.xpath(`//${tag}[normalize-space(.)='${text}']`)), 15000);
  const pageText = (css) => app.run("return document.querySelector(arguments[0])?.textContent ?? ''", css);
  const waitFor = (check, message, ms = 20000) => app.driver.wait(check, ms, message);

  // What the panel's guide shows on a channel, and the titles on at any moment between two times.
  const schedule = async (query) => (await fetch(`${panel.url}/__guide/schedule?${query}`)).json();
  const onBetween = (programmes, from, to) =>
    programmes.filter((p) => p.start <= to && from < p.end).map((p) => p.title);

  // Settings → TV Guide → "Update Now", yes to the question, the dialog to its end.
  async function updateNow(shot) {
    await app.run("location.hash = '#/settings'");
    await (await el("[data-tab=epg]")).click();
    await (await el("[data-testid=guide-status] .btn--primary")).click();
    await app.typeInto(QUESTION_TITLE, ["Alt_L+y"]);
    const dialog = await el("[data-testid=epg-download-dialog]");
    await waitFor(
      async () => /EPG Download (Complete|Failed)/.test(await dialog.getText()),
      "the download to end",
      60000,
    );
    await app.screenshot(shot);
    return app.run(`
      const d = document.querySelector('[data-testid=epg-download-dialog]');
      return {
        text: d.textContent,
        counts: Object.fromEntries(Array.from(d.querySelectorAll('.epg-download__counters > div'))
          .map((c) => [c.querySelector('dt').textContent, c.querySelector('dd').textContent])),
      };`);
  }

  async function closeDialog() {
    await (await byText("button", "Close")).click();
    await waitFor(
      async () => (await app.driver.findElements(By.css("[data-testid=epg-download-dialog]"))).length === 0,
      "the dialog to close",
    );
  }

  async function openChannel(category, channel) {
    await app.run("location.hash = '#/live-tv'");
    await waitFor(
      async () => app.run("return Array.from(document.querySelectorAll('li.lt-category')).length > 0"),
      "categories",
    );
    await app.run(
      "Array.from(document.querySelectorAll('li.lt-category')).find((b) => b.textContent.trim().startsWith(arguments[0])).click()",
      category,
    );
    await waitFor(async () => (await pageText(".lt-channels__head h2")) === category, `category ${category}`);
    const from = Date.now();
    await app.run(
      "Array.from(document.querySelectorAll('.lt-row')).find((r) => r.querySelector('.lt-row__name').textContent === arguments[0]).click()",
      channel,
    );
    return from;
  }

  const nowNext = () =>
    app.run("return Array.from(document.querySelectorAll('.lt-now-next__box strong')).map((s) => s.textContent)");
  const DEFAULTS = ["Live Broadcast", "Coming Soon"];
  // Until the picked channel's guide is read, the strip shows the defaults (or,
  // for a moment, the channel picked automatically before): wait for a
  // programme that runs on the picked channel since it was picked.
  async function nowNextOf(programmes, from) {
    let shown = [];
    await waitFor(
      async () => {
        shown = await nowNext();
        return onBetween(programmes, from, Date.now()).includes(shown[0]);
      },
      "the picked channel's programme now",
    ).catch((error) => {
      throw new Error(`${error.message}; shown: ${JSON.stringify(shown)}`);
    });
    return shown;
  }

  before(async () => {
    panel = await startPanel();
    app = await startApp();
    await el("[data-testid=home]");
  });

  after(async () => {
    await app?.stop();
    panel?.stop();
  });

  it("downloads a plain guide for an M3U playlist and shows now and next in Live TV", async () => {
    // 40 playlist channels in two groups; the guide knows 30 of them.
    await addM3USource(app, { name: "Guide List", address: `${panel.url}/m3u/gen/40-2.m3u`, guide: `${panel.url}/guide/gen/30.xml`, timeout: 60000 });
    const { text, counts } = await updateNow("guide-plain-complete");
    assert.match(text, /EPG Download Complete/);
    assert.match(text, /Successfully loaded EPG data for 30 of your channels\./);
    assert.equal(counts["Channels with EPG"], "30 (100%)");
    // The playlist's channels the guide does not know are listed for the user.
    await (await el(".epg-details .btn")).click();
    const missing = await app.run(
      "return Array.from(document.querySelectorAll('.epg-details__list li')).map((li) => li.textContent)",
    );
    assert.deepEqual(missing, Array.from({ length: 10 }, (_, i) => `Channel ${30 + i} é中 HD`));
    await closeDialog();

    const from = await openChannel("Group 0", "Channel 4 é中 HD");
    const [now, next] = await nowNextOf(await schedule("index=4"), from);
    await app.screenshot("guide-plain-live");
    const programmes = await schedule("index=4");
    assert.equal(next, programmes[programmes.findIndex((p) => p.title === now) + 1].title);

    // The global search finds what another channel shows now, and opens that channel.
    const at = Date.now();
    const [onEight] = onBetween(await schedule("index=8"), at, at);
    await app.driver.actions().keyDown(Key.CONTROL).sendKeys("k").keyUp(Key.CONTROL).perform();
    await (await el("[data-testid=global-search] [role=combobox]")).sendKeys(onEight);
    const option = await app.driver.wait(
      until.elementLocated(
        By.xpath("//div[@role='group'][starts-with(normalize-space(.), 'Programmes')]//div[@role='option'][contains(., 'Channel 8 é中 HD')]"),
      ),
      15000,
    );
    assert.match(await option.getText(), /Now · until/);
    await app.screenshot("guide-search-programme");
    await option.click();
    await waitFor(async () => (await pageText("[data-testid=channel-info]")).includes("Channel 8 é中 HD"), "channel 8 plays");
  });

  it("reads an xz-compressed guide the same way", async () => {
    await addM3USource(app, { name: "Packed List", address: `${panel.url}/m3u/gen/40-2.m3u`, guide: `${panel.url}/guide/gen/20.xml.xz`, timeout: 60000 });
    const { counts } = await updateNow("guide-xz-complete");
    assert.equal(counts["Channels with EPG"], "20 (100%)");
    await closeDialog();

    const from = await openChannel("Group 1", "Channel 7 é中 HD");
    await nowNextOf(await schedule("index=7"), from);
    // A channel beyond the guide's 20 has none.
    await openChannel("Group 1", "Channel 31 é中 HD");
    await waitFor(async () => (await pageText("[data-testid=channel-info]")).includes("Channel 31"), "channel 31");
    await waitFor(async () => JSON.stringify(await nowNext()) === JSON.stringify(DEFAULTS), "no programme on channel 31");
  });

  it("falls back to the provider's guide for an Xtream account and shows it on the rows", async () => {
    await addXtreamSource(app, { name: "Guide Panel", server: `${panel.url}/guide-now`, timeout: 20000 });
    const { counts } = await updateNow("guide-xtream-complete");
    // The sample's four live channels, in the two categories that have any.
    assert.equal(counts["Channels with EPG"], "4 (100%)");
    await closeDialog();

    const requests = await (await fetch(`${panel.url}/__requests`)).json();
    assert.ok(requests.some((r) => r.path.startsWith("/guide-now/xmltv.php?username=testuser&password=testpass")));

    const from = await openChannel("Sports", "News 24/7");
    const programmes = await schedule("index=0");
    const rowTitle = () =>
      app.run(
        "return Array.from(document.querySelectorAll('.lt-row')).find((r) => r.querySelector('.lt-row__name').textContent === 'News 24/7')?.querySelector('.lt-row__programme')?.textContent ?? ''",
      );
    await waitFor(async () => (await rowTitle()) !== "", "the row's programme");
    await app.screenshot("guide-xtream-live");
    assert.ok(onBetween(programmes, from, Date.now()).includes(await rowTitle()));
  });
});
