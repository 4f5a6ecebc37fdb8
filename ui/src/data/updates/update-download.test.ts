import { afterEach, describe, expect, it } from "vitest";
import { CommandFailure, installFakeBridge, type FakeBridge } from "../../test/fake-bridge";
import {
  PACKAGE_OPENED,
  PACKAGE_QUESTION,
  downloadAndHandOver,
  downloadFailureText,
  installerPath,
  type DownloadSteps,
} from "./update-download";

const URL = "https://dl/KestroIPT_2.0.0_amd64.deb";
const TARGET = "/home/u/Downloads/KestroIPT_2.0.0_amd64.deb";

function steps(answer: boolean) {
  const seen = { progress: [] as number[], asked: [] as string[], told: [] as string[] };
  const s: DownloadSteps = {
    progress: (p) => seen.progress.push(p),
    confirm: async (m) => (seen.asked.push(m), answer),
    tell: async (m) => void seen.told.push(m),
    wait: async () => {},
  };
  return { s, seen };
}

describe("installerPath", () => {
  it.each([
    ["/home/u/Downloads", URL, TARGET],
    ["/home/u/Downloads/", "https://dl/a/b.deb?x=1", "/home/u/Downloads/b.deb"],
    ["/d", "https://dl/", "/d/update.dmg"],
  ])("%s + %s", (downloads, url, path) => expect(installerPath(downloads, url)).toBe(path));
});

describe("downloading and handing over", () => {
  let bridge: FakeBridge | undefined;
  afterEach(() => bridge?.restore());

  const install = (download: (args: Record<string, unknown>) => unknown) =>
    (bridge = installFakeBridge({
      get_app_folders: () => ({ downloads: "/home/u/Downloads", appData: "", home: "", temp: "" }),
      download_update: async (args) => {
        for (const p of [12, 57]) bridge!.emit("download_progress", p);
        return download(args);
      },
      create_dir: () => null,
      run_program: () => ({ code: 0, stdout: "", stderr: "" }),
    }));

  it("opens a checked package with the system after a yes, and tells the user to restart", async () => {
    install((args) => args.filePath);
    const { s, seen } = steps(true);
    await downloadAndHandOver(URL, s);
    expect(bridge!.calls.find((c) => c.name === "download_update")?.args).toEqual({ url: URL, filePath: TARGET });
    expect(seen.progress).toEqual([12, 57, 100]);
    expect(seen.asked).toEqual([PACKAGE_QUESTION]);
    expect(bridge!.calls.find((c) => c.name === "run_program")?.args).toEqual({ program: "open", args: [TARGET] });
    expect(seen.told).toEqual([PACKAGE_OPENED]);
  });

  it("keeps the file and runs nothing after a no", async () => {
    install((args) => args.filePath);
    const { s, seen } = steps(false);
    await downloadAndHandOver(URL, s);
    expect(seen.asked).toHaveLength(1);
    expect(bridge!.calls.map((c) => c.name)).toEqual(["get_app_folders", "create_dir", "download_update"]);
    expect(seen.told).toEqual([]);
  });

  it.each([["HTTP 404 Not Found"], ["Signature check failed: the file is not signed with the KestroIPT release key"]])(
    "fails with the core's text %s and asks nothing",
    async (text) => {
      install(() => new CommandFailure(text));
      const { s, seen } = steps(true);
      const failure = await downloadAndHandOver(URL, s).catch((e: unknown) => e);
      expect(downloadFailureText(failure)).toBe(text);
      expect(seen.asked).toEqual([]);
      expect(bridge!.calls.some((c) => c.name === "run_program")).toBe(false);
    },
  );

  it("reports an opener that could not open the package", async () => {
    install((args) => args.filePath);
    bridge!.restore();
    bridge = installFakeBridge({
      get_app_folders: () => ({ downloads: "/d" }),
      download_update: (args) => args.filePath,
      run_program: () => ({ code: 3, stdout: "", stderr: "xdg-open: no method available for opening\n" }),
    });
    const { s } = steps(true);
    await expect(downloadAndHandOver(URL, s)).rejects.toThrow(
      "The installer could not be opened (xdg-open: no method available for opening)",
    );
  });

  it.each([
    [new Error("boom"), "boom"],
    ["text", "text"],
    [new Error(""), "Download failed"],
    [undefined, "Download failed"],
  ])("failure text of %o", (error, text) => expect(downloadFailureText(error)).toBe(text));
});
