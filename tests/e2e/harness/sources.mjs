// Adds a source as a user does (Settings → Playlists → the add button, the
// dialog's fields, Enter) and waits until the header's source switcher shows
// it: adding makes the new source the active one.
//
//   await addXtreamSource(app, { name: "Fake Panel", server: panel.url });
//   await addM3USource(app, { name: "List", address: `${panel.url}/m3u/media.m3u`, guide: `${panel.url}/guide/gen/30.xml` });
import { By, Key, until } from "selenium-webdriver";

const STEP_MS = 20000;

const find = (app, css) => app.driver.wait(until.elementLocated(By.css(css)), STEP_MS);
const button = (app, text) =>
  app.driver.wait(until.elementLocated(By.xpath(`//button[normalize-space(.)='${text}']`)), STEP_MS);

async function openAddDialog(app) {
  await app.run("location.hash = '#/settings'");
  await (await find(app, "[data-tab=playlists]")).click();
  await (await find(app, ".settings-section__head .btn--primary")).click();
  await find(app, "[data-testid=playlist-dialog]");
}

async function waitActive(app, name, timeout) {
  await app.driver.wait(
    async () =>
      (await app.run("return document.querySelector('[data-testid=source-switcher]')?.textContent ?? ''")).includes(name),
    timeout,
    `${name} to be the active source`,
  );
}

export async function addXtreamSource(app, { name, server, username = "testuser", password = "testpass", timeout = 120000 }) {
  await openAddDialog(app);
  await (await find(app, "input[placeholder='My IPTV']")).sendKeys(name);
  await (await find(app, "input[placeholder='http://example.com:8080']")).sendKeys(server);
  await (await find(app, "input[placeholder=Username]")).sendKeys(username);
  await (await find(app, "input[placeholder=Password]")).sendKeys(password, Key.ENTER);
  await waitActive(app, name, timeout);
}

/** `guide`: the playlist's own guide address, when it has one. */
export async function addM3USource(app, { name, address, guide, timeout = 120000 }) {
  await openAddDialog(app);
  await (await button(app, "M3U Playlist")).click();
  await (await find(app, "input[placeholder='http://example.com/playlist.m3u']")).sendKeys(address);
  if (guide) await (await find(app, "input[placeholder='http://example.com/epg.xml']")).sendKeys(guide);
  await (await find(app, "input[placeholder='My IPTV']")).sendKeys(name, Key.ENTER);
  await waitActive(app, name, timeout);
}
