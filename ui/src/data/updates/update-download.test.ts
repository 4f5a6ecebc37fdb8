import { afterEach, describe, expect, it } from "vitest";
import { CommandFailure, installFakeBridge, type FakeBridge } from "../../test/fake-bridge";
import {
  PACKAGE_OPENED,
  PACKAGE_QUESTION,
  downloadAndHandOver,
  downloadFailureText,
  type DownloadSteps,
} from "./update-download";

const URL = "https://dl/KestroIPT_2.0.0_amd64.deb";
const WRITTEN = "/home/u/.local/share/app/updates/KestroIPT_2.0.0_amd64.deb";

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

describe("downloading and handing over", () => {
  let bridge: FakeBridge | undefined;
  afterEach(() => bridge?.restore());

  const install = (download: () => unknown, open: () => unknown = () => null) =>
    (bridge = installFakeBridge({
      download_update: async () => {
        for (const p of [12, 57]) bridge!.emit("download_progress", p);
        return download();
      },
      open_update: open,
    }));

  it("has the core open the checked package after a yes, and tells the user to restart", async () => {
    install(() => WRITTEN);
    const { s, seen } = steps(true);
    await downloadAndHandOver(URL, s);
    // The page names the address only; the core chooses the file.
    expect(bridge!.calls.find((c) => c.name === "download_update")?.args).toEqual({ url: URL });
    expect(seen.progress).toEqual([12, 57, 100]);
    expect(seen.asked).toEqual([PACKAGE_QUESTION]);
    expect(bridge!.calls.map((c) => c.name)).toEqual(["download_update", "open_update"]);
    expect(seen.told).toEqual([PACKAGE_OPENED]);
  });

  it("keeps the file and opens nothing after a no", async () => {
    install(() => WRITTEN);
    const { s, seen } = steps(false);
    await downloadAndHandOver(URL, s);
    expect(seen.asked).toHaveLength(1);
    expect(bridge!.calls.map((c) => c.name)).toEqual(["download_update"]);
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
      expect(bridge!.calls.some((c) => c.name === "open_update")).toBe(false);
    },
  );

  it("reports an opener that could not open the package with the core's text", async () => {
    const text = "The installer could not be opened (xdg-open: no method available for opening)";
    install(
      () => WRITTEN,
      () => new CommandFailure(text),
    );
    const { s, seen } = steps(true);
    const failure = await downloadAndHandOver(URL, s).catch((e: unknown) => e);
    expect(downloadFailureText(failure)).toBe(text);
    expect(seen.told).toEqual([]);
  });

  it.each([
    [new Error("boom"), "boom"],
    ["text", "text"],
    [new Error(""), "Download failed"],
    [undefined, "Download failed"],
  ])("failure text of %o", (error, text) => expect(downloadFailureText(error)).toBe(text));
});
