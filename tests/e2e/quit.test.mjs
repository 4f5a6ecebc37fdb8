// A change made just before the application ends is kept: a channel starred
// and the window closed at once (close button), the tray's "Quit", or the
// system ending the process (SIGTERM); after a new start the star is there.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { startApp } from "./harness/index.mjs";
import { startPanel } from "./harness/fake-panel.mjs";
import { addXtreamSource } from "./harness/sources.mjs";

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

describe("ending right after a change", () => {
  const home = mkdtempSync(join(tmpdir(), "kestro-quit-home-"));
  let panel;
  let app;

  const running = () => app.processes().some((p) => p.name === "kestroipt");
  async function until_(check, what, ms = 15000) {
    const deadline = Date.now() + ms;
    while (!(await check())) {
      if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
      await sleep(50);
    }
  }

  const starredRows = () =>
    app.run(
      "return Array.from(document.querySelectorAll('.lt-row')).filter((r) => r.querySelector('.lt-row__star--on')).map((r) => r.querySelector('.lt-row__name').textContent)",
    );

  /** Opens Live TV's group "Sports" and shows its rows (not the favourites a start may open on). */
  async function openSports(index) {
    await app.run("location.hash = '#/live-tv'");
    await until_(
      () =>
        app.run(`const group = Array.from(document.querySelectorAll('li.lt-category')).find((c) => c.textContent.trim().startsWith('Sports'));
                 group?.click();
                 return !!group;`),
      "the group Sports",
    );
    await until_(async () => (await app.run("return document.querySelectorAll('.lt-row').length")) > index, "the rows");
  }

  /** Stars row `index` of the group Sports; answers the channel's name. */
  async function starRow(index) {
    await openSports(index);
    const name = await app.run(
      `const row = document.querySelectorAll('.lt-row')[${index}];
       row.querySelector('.lt-row__star').click();
       return row.querySelector('.lt-row__name').textContent;`,
    );
    await until_(async () => (await starredRows()).includes(name), `${name} starred`);
    return name;
  }

  before(async () => {
    panel = await startPanel();
    app = await startApp({ home });
    await app.waitForElement("[data-testid=home]", 30000);
    await addXtreamSource(app, { name: "Fake Panel", server: panel.url });
  });

  after(async () => {
    await app?.stop();
    panel?.stop();
    rmSync(home, { recursive: true, force: true });
  });

  const ENDINGS = [
    ["the close button", { trayHost: false }, () => app.pressClose()],
    ["the tray's Quit", { trayHost: true }, () => app.chooseInTrayMenu("Quit")],
    ["SIGTERM", { trayHost: false }, () => process.kill(app.processes().find((p) => p.name === "kestroipt").pid, "SIGTERM")],
  ];

  for (const [index, [how, options, end]] of ENDINGS.entries()) {
    it(`keeps a star given just before ${how}`, async () => {
      if (options.trayHost) {
        await app.stop();
        app = await startApp({ home, trayHost: true });
        await app.waitForElement("[data-testid=home]", 30000);
      }
      const name = await starRow(index);
      await end();
      await until_(async () => !running(), "the application to end");
      await app.stop();

      app = await startApp({ home });
      await app.waitForElement("[data-testid=home]", 30000);
      await openSports(index);
      assert.ok((await starredRows()).includes(name), `${name} is starred after ${how}`);
    });
  }
});
