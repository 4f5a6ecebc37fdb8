// Multi-view as a user gets it: three channels chosen from the picker play at
// once, only the last one chosen with sound, and after a restart the same
// slots play again with the same slot audible; a click on another slot's
// picture moves the sound there without pausing it.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { By, until } from "selenium-webdriver";
import { startApp } from "./harness/index.mjs";
import { startPanel } from "./harness/fake-panel.mjs";
import { addXtreamSource } from "./harness/sources.mjs";

describe("multi-view", () => {
  const home = mkdtempSync(join(tmpdir(), "kestro-multiview-home-"));
  let panel;
  let app;

  const el = (css) => app.driver.wait(until.elementLocated(By.css(css)), 20000);
  const slots = () =>
    app.run(`return Array.from(document.querySelectorAll('[data-testid^=multiview-slot-]')).map((slot) => {
      const video = slot.querySelector('video');
      return { name: slot.querySelector('.mv-slot__name')?.textContent ?? null, time: video ? video.currentTime : -1,
               muted: video ? video.muted : null, audio: !!slot.querySelector('.mv-slot__audio') };
    })`);

  /** Every filled slot's clock moves on by two seconds. */
  async function waitAllPlaying(label) {
    const first = await slots();
    await app.driver.wait(
      async () => {
        const now = await slots();
        return now.every((s, i) => s.name === null || (s.time > 0 && s.time >= Math.max(first[i].time, 0) + 2));
      },
      45000,
      `${label}: every filled slot to play`,
    );
  }

  before(async () => {
    panel = await startPanel({ media: true });
    app = await startApp({ home });
    await el("[data-testid=home]");
  });

  after(async () => {
    await app?.stop();
    panel?.stop();
    rmSync(home, { recursive: true, force: true });
  });

  it("plays three chosen channels at once with the last one's sound, and again after a restart", async () => {
    await addXtreamSource(app, { name: "Fake Panel", server: panel.url });
    await app.run("location.hash = '#/multiview'");
    for (const slot of [0, 1, 2]) {
      await (await el(`[data-testid=multiview-slot-${slot}]`)).click();
      await el("[data-testid=multiview-picker] .mv-picker__channel");
      // The first category's channels, once nothing loads any more.
      await app.driver.wait(
        async () => (await app.driver.findElements(By.css("[data-testid=multiview-picker] [role=status]"))).length === 0,
        20000,
        "the picker's lists",
      );
      const tiles = await app.driver.findElements(By.css("[data-testid=multiview-picker] .mv-picker__channel"));
      await tiles[slot % tiles.length].click();
      await app.driver.wait(
        async () => (await app.driver.findElements(By.css("[data-testid=multiview-picker]"))).length === 0,
        5000,
        "the picker to close",
      ).catch(async (error) => {
        await app.screenshot(`multiview-failed-slot-${slot}`);
        throw error;
      });
    }
    await waitAllPlaying("chosen");
    const chosen = await slots();
    assert.deepEqual(
      chosen.map((s) => [s.muted, s.audio]),
      [
        [true, false],
        [true, false],
        [false, true],
        [null, false],
      ],
    );
    assert.equal(await app.run("return document.querySelector('.multiview__grid').dataset.columns"), "2");
    await app.screenshot("multiview-three");

    await app.stop();
    app = await startApp({ home });
    await el("[data-testid=home]");
    await app.run("location.hash = '#/multiview'");
    await el("[data-testid=multiview-slot-0] video");
    await waitAllPlaying("after the restart");
    const restored = await slots();
    assert.deepEqual(
      restored.map((s) => [s.name, s.muted]),
      chosen.map((s) => [s.name, s.muted]),
    );

    // A click on a playing slot's picture gives it the sound and keeps it playing.
    await app.driver.actions().move({ origin: await el("[data-testid=multiview-slot-0] video") }).click().perform();
    await app.driver.wait(
      async () => (await slots())[0].audio,
      5000,
      "slot 0 to get the sound",
    );
    assert.equal(await app.run("return document.querySelector('[data-testid=multiview-slot-0] video').paused"), false);
    await waitAllPlaying("after the click");
    assert.deepEqual(
      (await slots()).map((s) => [s.muted, s.audio]),
      [
        [false, true],
        [true, false],
        [true, false],
        [null, false],
      ],
    );
  });
});
