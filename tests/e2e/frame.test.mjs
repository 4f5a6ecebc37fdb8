// A new user's first steps in the real application: add an Xtream account
// and an M3U address through the settings dialog (against the fake panel),
// switch sources in the header, find a channel with the global search,
// delete a source, and find everything as it was after a restart.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { By, Key, until } from "selenium-webdriver";
import { repoRoot, startApp } from "./harness/index.mjs";
import { sharedData, startPanel } from "./harness/fake-panel.mjs";

const count = (file) => JSON.parse(readFileSync(join(sharedData, "xtream", file), "utf8")).length;

describe("app frame and sources", () => {
  let panel;
  let app;
  const home = mkdtempSync(join(tmpdir(), "kestro-frame-home-"));

  const el = (css) => app.driver.wait(until.elementLocated(By.css(css)), 15000);
  const click = async (css) => (await el(css)).click();
  const byText = (tag, text) => app.driver.wait(until.elementLocated(By.xpath(`//${tag}[normalize-space(.)='${text}']`)), 15000);
  const cards = () => app.driver.findElements(By.css("[data-testid=playlist-card]"));
  const waitCards = (n) =>
    app.driver.wait(async () => (await cards()).length === n, 30000, `${n} playlist cards`).catch(async (error) => {
      await app.screenshot(`frame-cards-${n}`);
      const where = await app.run("return location.hash + ' ' + JSON.stringify(history.state)");
      throw new Error(`${error.message}; the window shows ${where}`);
    });
  // textContent: WebDriver's visible text leaves out clipped (ellipsis) names.
  const textOf = (element) => app.run("return arguments[0].textContent", element);
  const waitText = (css, pattern) =>
    app.driver.wait(
      async () => pattern.test(await app.run("return document.querySelector(arguments[0])?.textContent ?? ''", css)),
      10000,
      `${css} to read ${pattern}`,
    );
  const stat = async (card, label) => (await card.findElement(By.css(`[data-stat='${label}'] dd`))).getText();

  before(async () => {
    panel = await startPanel();
    app = await startApp({ home });
  });

  after(async () => {
    await app?.stop();
    panel?.stop();
    rmSync(home, { recursive: true, force: true });
  });

  it("adds an Xtream account through the dialog and shows its counts", async () => {
    await el("[data-testid=home]");
    await app.screenshot("frame-home");
    await click("button[aria-label=Settings]");
    await el("[data-testid=playlists-tab]");
    await click(".settings-section__head .btn--primary");
    await el("[data-testid=playlist-dialog]");
    await (await el("input[placeholder='My IPTV']")).sendKeys("Fake Panel");
    await (await el("input[placeholder='http://example.com:8080']")).sendKeys(panel.url);
    await (await el("input[placeholder=Username]")).sendKeys("testuser");
    await (await el("input[placeholder=Password]")).sendKeys("testpass");
    await (await byText("button", "Movies")).click();
    await (await byText("button", "Series")).click();
    await app.screenshot("frame-add-dialog");
    await (await el("input[placeholder=Password]")).sendKeys(Key.ENTER);

    await waitCards(1);
    const [card] = await cards();
    assert.match(await card.getText(), /Fake Panel/);
    assert.equal(await stat(card, "Channels"), String(count("channels.json")));
    assert.equal(await stat(card, "Movies"), String(count("movies.json")));
    assert.equal(await stat(card, "Series"), String(count("shows.json")));
    assert.equal((await app.driver.findElements(By.css("[data-testid=playlist-dialog]"))).length, 0);
    await app.screenshot("frame-playlists");
  });

  it("adds an M3U address and switches sources in the header", async () => {
    await click(".settings-section__head .btn--primary");
    await (await byText("button", "M3U Playlist")).click();
    await (await el("input[placeholder='http://example.com/playlist.m3u']")).sendKeys(`${panel.url}/m3u/small.m3u`);
    await (await el("input[placeholder='My IPTV']")).sendKeys("Small List", Key.ENTER);
    await waitCards(2);
    await waitText("[data-testid=source-switcher]", /Small List/);

    await click("[data-testid=source-switcher]");
    await app.screenshot("frame-source-menu");
    const menu = await el(".source-menu");
    assert.match(await textOf(menu), /Your Playlists \(2\).*Fake Panel.*Small List/);
    await (await menu.findElement(By.xpath(".//button[contains(., 'Fake Panel')]"))).click();
    await waitText("[data-testid=source-switcher]", /Fake Panel/);
  });

  it("finds a channel with the global search and opens it in Live TV", async () => {
    await click("button[aria-label=Home]");
    await el("[data-testid=home]");
    await app.driver.actions().keyDown(Key.CONTROL).sendKeys("k").keyUp(Key.CONTROL).perform();
    await el("[data-testid=global-search]");
    await app.driver.sleep(100);
    await app.driver.switchTo().activeElement().sendKeys("sports");
    const result = await el(".search-result");
    await app.driver.wait(async () => /Sports HD/.test(await textOf(result)), 15000);
    await app.screenshot("frame-search");
    await app.driver.switchTo().activeElement().sendKeys(Key.ENTER);
    await app.driver.wait(async () => (await app.run("return location.hash")) === "#/live-tv", 5000);
    assert.equal((await app.driver.findElements(By.css("[data-testid=global-search]"))).length, 0);
  });

  it("deletes a source after confirmation", async () => {
    await app.run("location.hash = '#/settings'");
    await waitCards(2);
    await click("button[aria-label='Delete Small List']");
    await (await byText("button", "Delete")).click();
    await waitCards(1);
    await waitText("[data-testid=source-switcher]", /Fake Panel/);
  });

  it("keeps sources, the active source and the window size across a restart", async () => {
    await app.invoke("window_set_size", { width: 1100, height: 720, physical: false });
    await app.driver.sleep(1200); // the geometry is saved 500 ms after the last change
    await app.stop();
    app = await startApp({ home });
    await app.run("location.hash = '#/settings'");
    await waitCards(1);
    const [card] = await cards();
    assert.match(await card.getText(), /Fake Panel/);
    assert.equal(await stat(card, "Channels"), String(count("channels.json")));
    await waitText("[data-testid=source-switcher]", /Fake Panel/);
    await app.driver.wait(async () => {
      const [w, h] = await app.run("return [innerWidth, innerHeight]");
      return w === 1100 && h === 720;
    }, 5000, "the saved window size");
  });
});
