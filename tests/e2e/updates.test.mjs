// Updates as a user meets them, with the fake panel as the update server and
// a release key made for this run: the start-up check's banner, the check
// on the Updates tab, a download with progress whose signature is checked,
// and the hand-over to the system's opener (a recording stand-in for
// xdg-open). The installer goes to the application's own folder, whatever
// the page asks. Files with a bad, a missing or no signature at all never stay.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { chmodSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { By, until } from "selenium-webdriver";
import { CommandError, startApp } from "./harness/index.mjs";
import { startPanel } from "./harness/fake-panel.mjs";

const VERSION = "9.9.9";
const ASSET = `KestroIPT_${VERSION}_${process.arch === "arm64" ? "arm64" : "amd64"}.deb`;
const SIZE = 2 * 1024 * 1024;

describe("updates", () => {
  let work;
  let panel;
  let app;
  const gnupg = () => join(work, "gnupg");
  const gpg = (...args) =>
    execFileSync("gpg", ["--homedir", gnupg(), "--batch", "--yes", "--passphrase", "", ...args], { stdio: "pipe" });
  const served = (...parts) => join(work, "served", ...parts);
  const put = (path, bytes) => (mkdirSync(join(path, ".."), { recursive: true }), writeFileSync(path, bytes));
  const release = (tag, path) =>
    writeFileSync(
      served("releases.json"),
      JSON.stringify([
        {
          tag_name: tag,
          body: "Faster guide\nSigned packages",
          assets: [{ name: ASSET, browser_download_url: `{base}${path}` }],
        },
      ]),
    );

  const el = (css, ms = 15000) => app.driver.wait(until.elementLocated(By.css(css)), ms);
  const button = (text) =>
    app.driver.wait(until.elementLocated(By.xpath(`//button[normalize-space(.)='${text}']`)), 15000);
  const text = (css) => app.run("return document.querySelector(arguments[0])?.textContent ?? ''", css);
  const waitFor = (check, message, ms = 20000) => app.driver.wait(check, ms, message);
  let updatesFolder;
  const opened = () =>
    existsSync(join(work, "opened.txt")) ? readFileSync(join(work, "opened.txt"), "utf8").trim().split("\n") : [];
  const checkOnTab = async (expected) => {
    await (await button("Check for Updates")).click();
    await waitFor(async () => expected.test(await text("[data-testid=updates-tab]")), `check shows ${expected}`);
  };
  let progress;
  const clearProgress = () => app.run("window.__e2eEvents.download_progress.length = 0");

  before(async () => {
    work = mkdtempSync(join(tmpdir(), "kestro-updates-"));
    mkdirSync(gnupg(), { mode: 0o700 });
    gpg("--quick-gen-key", "KestroIPT Test Release <release@example.invalid>", "ed25519", "sign", "never");
    writeFileSync(join(work, "release-key.gpg"), gpg("--export"));
    // good: signed; bad: the signature of other bytes; missing: no .sig.
    put(served("good", ASSET), Buffer.alloc(SIZE, "k"));
    gpg("--detach-sign", "-o", served("good", `${ASSET}.sig`), served("good", ASSET));
    put(served("bad", ASSET), Buffer.alloc(SIZE, "x"));
    put(join(work, "other"), "other bytes");
    gpg("--detach-sign", "-o", served("bad", `${ASSET}.sig`), join(work, "other"));
    put(served("missing", ASSET), "unsigned");
    release(`v${VERSION}`, `/slow/1500/updates/good/${ASSET}`);
    // The system's opener, recorded instead of run.
    const bin = join(work, "bin");
    put(join(bin, "xdg-open"), `#!/bin/sh\nprintf '%s\\n' "$*" >> '${join(work, "opened.txt")}'\n`);
    chmodSync(join(bin, "xdg-open"), 0o755);

    panel = await startPanel({ updateDir: served() });
    app = await startApp({
      env: {
        KESTRO_UPDATE_SERVER: panel.url,
        KESTRO_UPDATE_KEY_FILE: join(work, "release-key.gpg"),
        PATH: `${bin}:${process.env.PATH}`,
      },
    });
    progress = await app.listen("download_progress");
    updatesFolder = join((await app.invoke("get_app_folders")).appData, "updates");
  });

  after(async () => {
    await app?.stop();
    panel?.stop();
    if (work) {
      execFileSync("gpgconf", ["--homedir", gnupg(), "--kill", "gpg-agent"], { stdio: "ignore" });
      rmSync(work, { recursive: true, force: true });
    }
  });

  it("announces the release found at start-up; the banner leads to the Updates tab", async () => {
    await el(".update-banner", 30000);
    assert.match(await text(".update-banner"), new RegExp(`Update Available!.*Version ${VERSION} is ready`));
    await (await el(".update-banner .btn--primary")).click();
    await el("[data-testid=updates-available]");
    assert.match(await text("[data-testid=updates-available]"), /Version 9\.9\.9 is available.*Faster guide/s);
  });

  it("checks on the tab: the current version is not offered, another one is", async () => {
    const current = await app.invoke("get_app_version");
    release(`v${current}`, `/updates/good/${ASSET}`);
    await checkOnTab(/You are on the latest version!/);
    assert.equal(await app.run("return !!document.querySelector('[data-testid=updates-available]')"), false);
    await app.screenshot("updates-latest");
    release(`v${VERSION}`, `/slow/1500/updates/good/${ASSET}`);
    await checkOnTab(/Version 9\.9\.9 is available/);
    await app.screenshot("updates-available");
  });

  it("downloads with progress, checks the signature, and a declined question keeps the file", async () => {
    await clearProgress();
    await (await button("Download Update")).click();
    await waitFor(async () => /Downloading \d+%/.test(await text("[data-testid=updates-available]")), "progress shown");
    await el("[data-testid=confirm-dialog]", 30000);
    await app.screenshot("updates-confirm");
    const percents = await progress.received();
    assert.equal(percents.at(-1), 100);
    assert.ok(percents.some((p) => p > 0 && p < 100), `progress before the end: ${percents}`);
    assert.match(await text("[data-testid=confirm-dialog]"), /Download complete!.*software installer/s);
    await (await button("Cancel")).click();
    await waitFor(async () => (await text("[data-testid=updates-available]")).includes("Download Update"), "idle again");
    assert.equal(readFileSync(join(updatesFolder, ASSET)).length, SIZE);
    assert.deepEqual(opened(), []);
  });

  it("hands a checked package to the system's opener and asks for a restart", async () => {
    await (await button("Download Update")).click();
    await el("[data-testid=confirm-dialog]", 30000);
    await (await button("OK")).click();
    await el("[data-testid=update-notice]");
    assert.match(await text("[data-testid=update-notice]"), /Restart KestroIPT once it is installed/);
    assert.deepEqual(opened(), [join(updatesFolder, ASSET)]);
    await app.screenshot("updates-handed-over");
    await (await button("OK")).click();
  });

  it("deletes a file whose signature is bad and shows why", async () => {
    // Through "latest" first, so the offer seen is the new one.
    release(`v${await app.invoke("get_app_version")}`, `/updates/good/${ASSET}`);
    await checkOnTab(/You are on the latest version!/);
    release(`v${VERSION}`, `/updates/bad/${ASSET}`);
    await checkOnTab(/Version 9\.9\.9 is available/);
    await (await button("Download Update")).click();
    await el("[data-testid=update-notice]", 30000);
    const failure = "Signature check failed: the file is not signed with the KestroIPT release key";
    assert.equal(await text("[data-testid=update-notice] p"), `❌ Download failed: ${failure}`);
    assert.equal(await text("[data-testid=updates-error]"), failure);
    assert.equal(existsSync(join(updatesFolder, ASSET)), false);
    await app.screenshot("updates-bad-signature");
    await (await button("OK")).click();
  });

  it("refuses a missing signature and a missing file, and reports only the final 100 without a length", async () => {
    const target = join(updatesFolder, ASSET);
    // A path named by the page is not where anything goes.
    const chosen = join(app.home, ".profile-from-page");
    const cases = [
      [`/updates/missing/${ASSET}`, "Signature check failed: no signature was published for this file (HTTP 404 Not Found)"],
      [`/updates/nowhere/${ASSET}`, "HTTP 404 Not Found"],
    ];
    for (const [path, message] of cases) {
      await assert.rejects(app.invoke("download_update", { url: `${panel.url}${path}`, filePath: chosen }), (e) => {
        assert.ok(e instanceof CommandError);
        assert.equal(e.message, message);
        return true;
      });
      assert.equal(existsSync(target), false, path);
    }
    await clearProgress();
    const written = await app.invoke("download_update", {
      url: `${panel.url}/nolength/slow/1200/updates/good/${ASSET}`,
      filePath: chosen,
    });
    assert.equal(written, target);
    assert.deepEqual(await progress.received(), [100]);
    assert.equal(readFileSync(target).length, SIZE);
    assert.equal(existsSync(chosen), false);
  });
});
