// The Debian package made from the build: what it installs where, the
// dependencies dpkg-shlibdeps found, and the application started from the
// unpacked package.
import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readdirSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { repoRoot, startApp } from "./harness/index.mjs";

describe("the Debian package", () => {
  let work;
  let deb;
  let app;

  before(() => {
    work = mkdtempSync(join(tmpdir(), "kestro-package-"));
    const build = process.env.KESTRO_BUILD_DIR ?? join(repoRoot, "build");
    execFileSync("cpack", ["-G", "DEB", "-B", work, "--config", join(build, "CPackConfig.cmake")], { stdio: "pipe" });
    deb = join(work, readdirSync(work).find((f) => /^KestroIPT_.*\.deb$/.test(f)));
  });

  after(async () => {
    await app?.stop();
    if (work) rmSync(work, { recursive: true, force: true });
  });

  it("installs the program, its files, a menu entry and icons, with found dependencies", () => {
    const listing = execFileSync("dpkg-deb", ["-c", deb], { encoding: "utf8" });
    for (const path of [
      "./usr/bin/kestroipt -> ../lib/kestroipt/kestroipt",
      "./usr/lib/kestroipt/kestroipt",
      "./usr/lib/kestroipt/mpv-scripts/zozedivure-timestamp.lua",
      "./usr/lib/kestroipt/icons/iconTemplate.png",
      "./usr/share/applications/kestroipt.desktop",
      "./usr/share/icons/hicolor/scalable/apps/kestroipt.svg",
      "./usr/share/icons/hicolor/128x128/apps/kestroipt.png",
    ]) {
      assert.ok(listing.includes(path), `${path} in\n${listing}`);
    }
    const depends = execFileSync("dpkg-deb", ["-f", deb, "Depends"], { encoding: "utf8" });
    for (const name of ["libwebkit2gtk-4.1-0", "libcurl4", "libsqlite3-0", "gpgv", "xdg-utils"]) {
      assert.match(depends, new RegExp(`\\b${name}\\b`), depends);
    }
  });

  it("starts from the unpacked package", async () => {
    const root = join(work, "root");
    execFileSync("dpkg-deb", ["-x", deb, root]);
    app = await startApp({ binary: join(root, "usr/bin/kestroipt") });
    await app.waitForElement("[data-testid=app-root]");
    assert.match(deb, new RegExp(`KestroIPT_${await app.invoke("get_app_version")}_(amd64|arm64)\\.deb$`));
  });
});
