import { afterEach, describe, expect, it, vi } from "vitest";
import { CommandFailure, installFakeBridge, type FakeBridge } from "../../test/fake-bridge";
import {
  assetUrl,
  checkForUpdate,
  checkForUpdatesAtStart,
  installerAssetName,
  isOffered,
  releaseVersion,
} from "./update-check";

const assets = ["_amd64.deb", "_arm64.deb", "_Intel.dmg", "_AppleSilicon.dmg", "_x64-setup.exe"].map((end) => ({
  name: `KestroIPT_2.0.0${end}`,
  browser_download_url: `https://dl/KestroIPT_2.0.0${end}`,
}));

describe("which release is offered", () => {
  it.each([
    ["v1.0.64", "1.0.64", false],
    ["1.0.64", "1.0.64", false],
    ["v1.0.65", "1.0.64", true],
    // Only equality is tested: an older release is offered too.
    ["v1.0.63", "1.0.64", true],
    ["vv1.0.64", "1.0.64", true],
    ["v1.0.64-beta", "1.0.64", true],
  ])("tag %s against %s: %s", (tag, current, offered) => {
    expect(isOffered(releaseVersion(tag), current)).toBe(offered);
  });
});

describe("which installer fits", () => {
  it.each([
    ["linux", "x86_64", "https://dl/KestroIPT_2.0.0_amd64.deb"],
    ["linux", "aarch64", "https://dl/KestroIPT_2.0.0_arm64.deb"],
    ["linux", "arm", ""],
    ["darwin", "x86_64", "https://dl/KestroIPT_2.0.0_Intel.dmg"],
    ["darwin", "aarch64", "https://dl/KestroIPT_2.0.0_AppleSilicon.dmg"],
    ["win32", "aarch64", "https://dl/KestroIPT_2.0.0_x64-setup.exe"],
    ["freebsd", "x86_64", ""],
  ])("%s on %s", (platform, arch, url) => {
    expect(assetUrl(assets, installerAssetName(platform, arch, "2.0.0"))).toBe(url);
  });

  it("needs exactly the name", () => {
    expect(
      assetUrl([{ name: "KestroIPT_2.0.0_amd64.deb.sig", browser_download_url: "x" }], "KestroIPT_2.0.0_amd64.deb"),
    ).toBe("");
    expect(assetUrl(undefined, "KestroIPT_2.0.0_amd64.deb")).toBe("");
  });
});

describe("the check", () => {
  let bridge: FakeBridge | undefined;
  afterEach(() => {
    bridge?.restore();
    vi.restoreAllMocks();
  });

  const releaseList = (status: number, body: unknown) =>
    installFakeBridge({
      get_app_version: () => "1.0.64",
      get_platform_info: () => ({ platform: "linux", arch: "aarch64" }),
      get_update_source: () => ({ releasesUrl: "https://updates/api/v1/repos/o/r/releases?limit=1" }),
      http_get: () => ({ status, body: typeof body === "string" ? body : JSON.stringify(body) }),
    });

  it("fills the update info from the first release", async () => {
    bridge = releaseList(200, [{ tag_name: "v2.0.0", body: "", assets }, { tag_name: "v1.9.0" }]);
    const result = await checkForUpdate(() => new Date("2025-01-02T03:04:05Z"));
    expect(result).toEqual({
      kind: "available",
      info: {
        available: true,
        latestVersion: "2.0.0",
        currentVersion: "1.0.64",
        releaseNotes: "No release notes available",
        downloadUrl: "https://dl/KestroIPT_2.0.0_arm64.deb",
        checkedAt: "2025-01-02T03:04:05.000Z",
      },
    });
    expect(bridge.calls.find((c) => c.name === "http_get")?.args).toEqual({
      url: "https://updates/api/v1/repos/o/r/releases?limit=1",
      timeoutMs: 30000,
    });
  });

  it("offers a release without a fitting installer with an empty address", async () => {
    bridge = releaseList(200, [{ tag_name: "v2.0.0", body: "Notes", assets: assets.slice(2) }]);
    const result = await checkForUpdate();
    expect(result.kind === "available" && result.info).toMatchObject({ downloadUrl: "", releaseNotes: "Notes" });
  });

  it.each([
    ["the same version", 200, [{ tag_name: "v1.0.64" }], { kind: "latest", version: "1.0.64" }],
    ["a status other than 200", 500, "oops", "Failed to fetch releases"],
    ["an empty list", 200, [], "No releases found"],
    ["an empty answer", 200, "", "No releases found"],
    ["an object", 200, { tag_name: "v2" }, "No releases found"],
  ])("%s", async (_, status, body, expected) => {
    bridge = releaseList(status, body);
    if (typeof expected === "string") await expect(checkForUpdate()).rejects.toThrow(expected);
    else expect(await checkForUpdate()).toEqual(expected);
  });

  it("at start-up keeps quiet about the server's answers and logs other failures", async () => {
    const log = vi.spyOn(console, "error").mockImplementation(() => {});
    const set = vi.fn();
    bridge = releaseList(404, "");
    await checkForUpdatesAtStart(set);
    bridge.restore();
    bridge = installFakeBridge({
      get_app_version: () => "1.0.64",
      get_update_source: () => new CommandFailure("x"),
      http_get: () => new CommandFailure("HTTP request failed: timeout"),
    });
    await checkForUpdatesAtStart(set);
    expect(set).not.toHaveBeenCalled();
    expect(log).toHaveBeenCalledTimes(1);
    expect(log.mock.calls[0][0]).toBe("[Updates] Update check failed:");
  });
});
