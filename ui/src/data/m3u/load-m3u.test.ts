import { afterEach, describe, expect, it, vi } from "vitest";
import { CommandFailure, installFakeBridge, type FakeBridge } from "../../test/fake-bridge";
import { fetchM3UPlaylist } from "./load-m3u";

let bridge: FakeBridge | undefined;
afterEach(() => {
  bridge?.restore();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

function collect() {
  const reports: string[] = [];
  return { reports, report: (text: string) => reports.push(text) };
}

describe("fetchM3UPlaylist", () => {
  it("downloads through the core", async () => {
    bridge = installFakeBridge({ fetch_playlist: ({ url }) => `#EXTM3U from ${url}` });
    const { reports, report } = collect();
    await expect(fetchM3UPlaylist("https://h/list.m3u", report)).resolves.toBe("#EXTM3U from https://h/list.m3u");
    expect(reports).toEqual([
      "Loading playlist...",
      "Connecting to server...",
      "Downloading via backend...",
      "Download complete. Processing...",
    ]);
  });

  it("reads local files through the shell and names their failure", async () => {
    bridge = installFakeBridge({
      read_text_file: ({ path }) =>
        path === "/home/me/list.m3u" ? "#EXTM3U" : new CommandFailure("No such file or directory"),
    });
    const { reports, report } = collect();
    await expect(fetchM3UPlaylist("/home/me/list.m3u", report)).resolves.toBe("#EXTM3U");
    expect(reports).toEqual(["Loading playlist...", "Reading local file..."]);
    await expect(fetchM3UPlaylist("/missing.m3u")).rejects.toThrow(
      "Failed to read local file: No such file or directory",
    );
  });

  it("falls back to the web view's own download, reporting sizes", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    bridge = installFakeBridge({ fetch_playlist: () => new CommandFailure("Failed to download playlist: refused") });
    const realFetch = globalThis.fetch;
    const body = "#EXTM3U\n" + "x".repeat(3 * 1024 * 1024);
    vi.stubGlobal(
      "fetch",
      vi.fn(async (input: RequestInfo | URL, init?: RequestInit) =>
        String(input).startsWith("ipc:")
          ? realFetch(input, init)
          : String(input).endsWith("missing")
            ? new Response("", { status: 404, statusText: "Not Found" })
            : new Response(body),
      ),
    );
    const { reports, report } = collect();
    await expect(fetchM3UPlaylist("http://h/list.m3u", report)).resolves.toBe(body);
    expect(reports).toContain("Trying browser download...");
    expect(reports.slice(-2)).toEqual([
      "Download finished (3.00 MB). Assembling...",
      "Download complete. Processing...",
    ]);
    expect(reports.some((r) => /^Downloading\.\.\. \d+\.\d\d MB$/.test(r))).toBe(true);
    await expect(fetchM3UPlaylist("http://h/missing")).rejects.toThrow("Failed to fetch M3U: 404 Not Found");
  });
});
