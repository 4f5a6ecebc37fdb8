import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { afterEach, describe, expect, it } from "vitest";
import { CommandFailure, installFakeBridge, type FakeBridge } from "../test/fake-bridge";
import { appVersion } from "./app-version";

// What the root CMakeLists.txt's project() sets, read here on its own.
const projectVersion = /VERSION\s+(\d+\.\d+\.\d+)/.exec(
  readFileSync(resolve(process.cwd(), "../CMakeLists.txt"), "utf8"),
)?.[1];

describe("appVersion", () => {
  let bridge: FakeBridge | undefined;
  afterEach(() => bridge?.restore());

  it.each([
    ["the shell's answer", () => "2.1.0", "2.1.0"],
    ["the build's version when the shell fails", () => new CommandFailure("no shell"), projectVersion],
    ["the build's version when the shell answers nothing", () => "", projectVersion],
  ])("answers %s", async (_, answer, expected) => {
    bridge = installFakeBridge({ get_app_version: answer });
    expect(expected).toMatch(/^\d+\.\d+\.\d+$/);
    expect(await appVersion()).toBe(expected);
  });
});
