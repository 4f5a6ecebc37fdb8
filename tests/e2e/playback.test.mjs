// Real playback in the real application against the fake panel serving
// real media: an MPEG-TS channel (mpegts.js through the relay) and an HLS
// channel (hls.js through the bridge loader) play in Live TV, and the channel
// handed to mpv (headless) reports its exit.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync, mkdtempSync, rmSync, statSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { By, until } from "selenium-webdriver";
import { artifactsDir, startApp } from "./harness/index.mjs";
import { startPanel } from "./harness/fake-panel.mjs";
import { mpvCommandLineOf, mpvSocketOf } from "./harness/mpv.mjs";
import { addM3USource, addXtreamSource } from "./harness/sources.mjs";

describe("playback", () => {
  let panel;
  let app;
  const home = mkdtempSync(join(tmpdir(), "kestro-playback-home-"));

  const el = (css) => app.driver.wait(until.elementLocated(By.css(css)), 15000);
  const click = async (css) => (await el(css)).click();
  const byText = (xpathScope, text) =>
    app.driver.wait(until.elementLocated(By.xpath(`${xpathScope}[normalize-space(.)='${text}']`)), 20000);

  async function openCategory(category) {
    await app.run("location.hash = '#/live-tv'");
    await (await byText("//li[contains(@class,'lt-category')]/span", category)).click();
  }

  async function playChannel(category, channel) {
    await openCategory(category);
    await (await byText("//div[contains(@class,'lt-row')]//span[contains(@class,'lt-row__name')]", channel)).click();
  }

  // The channel's name shows over the player for a few seconds after it is picked, and again when the pointer moves there.
  const infoName = () =>
    app.run(
      `document.querySelector('.lt-player')?.dispatchEvent(new MouseEvent('mousemove', { bubbles: true }));
       return document.querySelector('[data-testid=channel-info] .lt-info__name')?.textContent ?? ''`,
    );

  // The in-window video's clock moves on by at least two seconds.
  async function waitPlaying(label) {
    const time = () => app.run("const v = document.querySelector('video'); return v ? v.currentTime : -1");
    let start = -1;
    try {
      await app.driver.wait(async () => {
        const now = await time();
        if (now > 0 && start < 0) start = now;
        return start >= 0 && now >= start + 2;
      }, 45000);
    } catch {
      await app.screenshot(`playback-failed-${label}`);
      const state = await app.run(
        `const v = document.querySelector('video');
         return JSON.stringify({ src: v?.currentSrc, time: v?.currentTime, ready: v?.readyState, network: v?.networkState,
           paused: v?.paused, error: v?.error?.message, player: document.querySelector('.lt-player, .kp-player')?.textContent });`,
      );
      writeFileSync(join(artifactsDir, `playback-failed-${label}.log`), app.log.join(""));
      assert.fail(`${label}: the video's currentTime did not advance; ${state}; panel saw ${(await panel.paths()).join(" ")}`);
    }
    return app.run(
      "const v = document.querySelector('video'); return { src: v.currentSrc || v.src, width: v.videoWidth, error: v.error?.code ?? null }",
    );
  }

  before(async () => {
    panel = await startPanel({ media: true });
    // mpv reads this from HOME: no window, no sound device.
    mkdirSync(join(home, ".config/mpv"), { recursive: true });
    writeFileSync(join(home, ".config/mpv/mpv.conf"), "vo=null\nao=null\n");
    app = await startApp({ home });
  });

  after(async () => {
    // The application's console (the player's events included), for a look after any run.
    if (app) {
      mkdirSync(artifactsDir, { recursive: true });
      writeFileSync(join(artifactsDir, "playback-app.log"), app.log.join(""));
    }
    await app?.stop();
    panel?.stop();
    rmSync(home, { recursive: true, force: true });
  });

  it("plays an MPEG-TS channel in the window", async () => {
    await addXtreamSource(app, { name: "Fake Panel", server: panel.url });
    await panel.reset();
    // Opening a category loads its first channel, with its name and programmes; the user presses Play.
    await openCategory("Sports");
    await app.driver.wait(async () => (await panel.paths()).includes("/live/testuser/testpass/1.ts"), 15000, "the channel's stream");
    await app.driver.wait(async () => (await infoName()) === "News 24/7", 5000, "the first channel's name over the player");
    await app.driver.wait(
      async () => (await app.run("return document.querySelector('.lt-now-next strong')?.textContent")) === "fake programme",
      10000,
      "the first channel's current programme",
    );
    await el("button.kp-controls__center[aria-label=Play]");
    // Pressed from a script, long after the last click: the player may start sound without a fresh user gesture.
    await app.driver.wait(async () => (await app.run("return document.querySelector('video')?.readyState ?? 0")) >= 1, 30000);
    await new Promise((r) => setTimeout(r, 1500));
    await app.run("document.querySelector('button.kp-controls__center[aria-label=Play]').click()");
    const video = await waitPlaying("MPEG-TS");
    assert.match(video.src, /^blob:/, "played through mpegts.js (Media Source Extensions)");
    assert.ok(video.width > 0);
    await app.screenshot("playback-live-ts");
  });

  it("keeps MPEG-TS channels on mpegts.js through quick switching", async () => {
    await openCategory("Sports");
    const names = ["News 24/7", "Sports HD", "Entertainment"];
    const row = (name) => byText("//div[contains(@class,'lt-row')]//span[contains(@class,'lt-row__name')]", name);
    // Clicks land before, while and after the previous channel's engine attaches.
    const pauses = [40, 250, 90, 600, 30, 150, 400, 60, 20];
    for (let i = 0; i < pauses.length; i++) {
      await (await row(names[i % names.length])).click();
      await new Promise((r) => setTimeout(r, pauses[i]));
    }
    const last = names[(pauses.length - 1) % names.length];
    await app.driver.wait(async () => (await infoName()) === last, 5000, "the last channel's name over the player");
    const video = await waitPlaying("quick switching");
    assert.match(video.src, /^blob:/, "the last channel plays through mpegts.js, not the plain video element");
    assert.equal(video.error, null);
    await app.screenshot("playback-quick-switch");
  });

  it("plays an HLS channel (master playlist, two variants) in the window", async () => {
    // A server address naming "iptv" gets HLS live addresses.
    await addXtreamSource(app, { name: "Fake IPTV", server: `${panel.url}/iptv` });
    await panel.reset();
    await playChannel("Sports", "Sports HD");
    const video = await waitPlaying("HLS");
    assert.match(video.src, /^blob:/);
    assert.ok(video.width > 0);
    const paths = await panel.paths();
    assert.ok(paths.includes("/iptv/live/testuser/testpass/2.m3u8"), paths.join("\n"));
    assert.ok(paths.some((p) => /^\/iptv\/live\/testuser\/testpass\/(low|high)\/index\.m3u8$/.test(p)), "a variant playlist");
    assert.ok(paths.some((p) => /^\/iptv\/live\/testuser\/testpass\/(low|high)\/seg\d+\.ts$/.test(p)), "a segment");
    await app.screenshot("playback-live-hls");
  });

  it("hands the channel to mpv and reports when mpv ends", async () => {
    const exits = await app.listen("native-player-exit");
    await panel.reset();
    await click("button[title='Open in external player']");
    // mpv is up once its control socket answers, and then fetches the stream.
    await app.driver.wait(
      async () => {
        try {
          await app.invoke("send_mpv_command", { command: "pause", paused: false });
          return true;
        } catch {
          return false;
        }
      },
      20000,
      "mpv's control socket",
    );
    await app.driver.wait(
      async () => (await panel.paths()).some((p) => p.startsWith("/iptv/live/testuser/testpass/")),
      20000,
      "mpv to fetch the channel",
    );
    assert.deepEqual(await exits.received(), []);
    // Other users of the machine can read every command line: mpv's holds no
    // login, and its socket sits in a folder of the user's alone.
    const commandLine = mpvCommandLineOf(home);
    assert.ok(commandLine, "mpv's command line");
    assert.ok(!commandLine.some((a) => a.includes("testpass")), commandLine.join(" "));
    const socket = mpvSocketOf(home);
    assert.equal(statSync(dirname(socket)).mode & 0o777, 0o700, socket);
    // Only the commands the core builds reach mpv.
    await assert.rejects(app.invoke("send_mpv_command", { command: "run", args: ["sh", "-c", "id"] }), {
      message: "MPV command not allowed: run",
    });
    await app.invoke("send_mpv_command", { command: "quit" });
    await app.driver.wait(async () => (await exits.received()).length === 1, 10000, "the native-player-exit event");
  });

  it("plays a channel of an M3U address source in the window", async () => {
    await addM3USource(app, { name: "Media List", address: `${panel.url}/m3u/media.m3u`, timeout: 30000 });
    await panel.reset();
    await app.run("location.hash = '#/live-tv'");
    // The first group is picked by itself and its first channel shown; its separator line is not listed.
    // Clicked once that channel shows: in one run a click during the view's first renders started the next row's channel.
    await app.driver.wait(async () => (await infoName()) === "M3U Live", 20000, "the first channel's name over the player");
    await (await byText("//div[contains(@class,'lt-row')]//span[contains(@class,'lt-row__name')]", "M3U Live")).click();
    const video = await waitPlaying("M3U");
    assert.match(video.src, /^blob:/);
    assert.ok((await panel.paths()).includes("/live/m3uuser/m3upass/11.ts"));
    const rows = await app.run("return Array.from(document.querySelectorAll('.lt-row__name'), (r) => r.textContent)");
    assert.deepEqual(rows, ["M3U Live", "M3U Live HLS"]);
    await app.screenshot("playback-m3u");
  });

  it("asks again for an HLS playlist that is missing at first, and gives up on one that stays missing", async () => {
    await panel.reset();
    await playChannel("Unreliable", "Flaky HLS");
    const video = await waitPlaying("flaky HLS");
    assert.match(video.src, /^blob:/);
    const flaky = (await panel.paths()).filter((p) => p === "/fail/2/404/live/m3uuser/m3upass/21.m3u8");
    assert.ok(flaky.length >= 3, `the playlist was asked for ${flaky.length} times`);

    await (await byText("//div[contains(@class,'lt-row')]//span[contains(@class,'lt-row__name')]", "Missing HLS")).click();
    const started = Date.now();
    // Six retries a second apart, each answered at once: the error comes well within the wait.
    await app.driver.wait(
      async () => app.run("return document.querySelector('.lt-unavailable')?.textContent ?? ''").then((t) => t.includes("Stream Unavailable")),
      30000,
      "the stream-unavailable message",
    );
    assert.equal(await app.run("return document.querySelectorAll('[data-testid=player-loading]').length"), 0, "no spinner left");
    const missing = (await panel.paths()).filter((p) => p === "/status/404/live/m3uuser/m3upass/22.m3u8");
    assert.ok(missing.length >= 7, `the playlist was asked for ${missing.length} times`);
    console.log(`missing playlist: error after ${Date.now() - started} ms, ${missing.length} requests`);
    await app.screenshot("playback-hls-missing");
  });
});
