import { afterEach, describe, expect, it, vi } from "vitest";
import { CommandFailure, installFakeBridge, type FakeBridge } from "../../test/fake-bridge";
import { XtreamClient, xtreamClientOf } from "./xtream-api";
import { maskPassword } from "./xtream-urls";
import { readSample } from "../../test/shared-data";

const sample = (name: string) => readSample(`xtream/${name}`);
const ACCOUNT = { server: "http://panel.test:8080", username: "user one", password: "p&ss#/word" };

let bridge: FakeBridge | undefined;
afterEach(() => {
  bridge?.restore();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const client = () => new XtreamClient(ACCOUNT);

function logsOf(...spies: ReturnType<typeof vi.spyOn>[]) {
  return JSON.stringify(spies.flatMap((s) => s.mock.calls));
}

describe("Xtream client", () => {
  it("calls the core command with the account and passes the panel's list through", async () => {
    const channels = JSON.parse(sample("channels.json"));
    bridge = installFakeBridge({
      get_live_streams: () => channels,
      get_vod_streams: () => ({ "0": { stream_id: 1 }, "1": { stream_id: 2 } }),
    });
    const api = client();
    await expect(api.getLiveStreams()).resolves.toEqual(channels);
    await expect(api.getVodStreams(7)).resolves.toEqual([{ stream_id: 1 }, { stream_id: 2 }]);
    expect(bridge.calls).toEqual([
      { name: "get_live_streams", args: { ...ACCOUNT, categoryId: null }, callId: expect.any(String) },
      { name: "get_vod_streams", args: { ...ACCOUNT, categoryId: "7" } },
    ]);
  });

  it("falls back to a raw request with the credentials encoded; HTML or empty answers are empty lists", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const pages: Record<string, string> = {
      get_vod_streams: "  <html><body>403 Forbidden</body></html>",
      get_series: "   ",
      get_vod_categories: '[{"category_id":"1","category_name":"Films"}]',
      get_vod_info: "{not json",
    };
    bridge = installFakeBridge({
      get_vod_streams: () => new CommandFailure("Failed to parse response: expected value"),
      get_series: () => new CommandFailure("Failed to fetch series: refused"),
      get_vod_categories: () => new CommandFailure("Failed to fetch VOD categories: refused"),
      fetch_playlist: ({ url }) => pages[Object.keys(pages).find((a) => String(url).includes(`action=${a}`))!],
    });
    const api = client();
    await expect(api.getVodStreams()).resolves.toEqual([]);
    await expect(api.getSeries()).resolves.toEqual([]);
    await expect(api.getVodCategories()).resolves.toEqual([{ category_id: "1", category_name: "Films" }]);
    await expect(api.getVodInfo(12)).rejects.toThrow(SyntaxError);
    expect(bridge.calls.filter((c) => c.name === "fetch_playlist")[0].args.url).toBe(
      "http://panel.test:8080/player_api.php?username=user%20one&password=p%26ss%23%2Fword&action=get_vod_streams",
    );
    expect(bridge.calls.filter((c) => c.name === "get_vod_info")).toEqual([]);
    expect(warn).toHaveBeenCalledWith("[XtreamAPI] Empty response from server");
    expect(warn).toHaveBeenCalledWith(
      "[XtreamAPI] Received HTML instead of JSON. The server might be blocking requests or down.",
      expect.stringContaining("password=***"),
    );
    const logs = logsOf(warn, error);
    expect(logs).not.toContain("p&ss");
    expect(logs).not.toContain("p%26ss");
  });

  it("gives up a slow live list after 30 seconds without the fallback, naming the category", async () => {
    vi.useFakeTimers();
    bridge = installFakeBridge({
      get_live_streams: () => new Promise(() => {}),
      get_live_categories: () => new Promise(() => {}),
      cancel_call: () => null,
    });
    const api = client();
    const streams = expect(api.getLiveStreams("42")).rejects.toThrow(
      "Failed to fetch channels for category 42: request timed out after 30 seconds",
    );
    const all = expect(api.getLiveStreams()).rejects.toThrow(
      "Failed to fetch channels: request timed out after 30 seconds",
    );
    const categories = expect(api.getLiveCategories()).rejects.toThrow(
      "Failed to fetch categories: request timed out after 30 seconds",
    );
    await vi.advanceTimersByTimeAsync(30_000);
    await Promise.all([streams, all, categories]);
    expect(bridge.calls.some((c) => c.name === "fetch_playlist")).toBe(false);
    // The core is told to give up too, so the calls do not hold its workers.
    const given = bridge.calls.filter((c) => c.name !== "cancel_call").map((c) => c.callId);
    const cancelled = bridge.calls.filter((c) => c.name === "cancel_call").map((c) => c.args.id);
    expect(given).toHaveLength(3);
    expect(new Set(cancelled)).toEqual(new Set(given));
  });

  it("puts the fallback under its own 30-second limit", async () => {
    vi.useFakeTimers();
    vi.spyOn(console, "warn").mockImplementation(() => {});
    bridge = installFakeBridge({
      get_live_categories: () => new CommandFailure("Failed to fetch categories: refused"),
      fetch_playlist: () => new Promise(() => {}),
      cancel_call: () => null,
    });
    const outcome = expect(client().getLiveCategories()).rejects.toThrow(
      "Failed to fetch categories: request timed out after 30 seconds",
    );
    await vi.advanceTimersByTimeAsync(30_000);
    await outcome;
    const fallback = bridge.calls.find((c) => c.name === "fetch_playlist");
    expect(bridge.calls.at(-1)).toEqual({ name: "cancel_call", args: { id: fallback?.callId } });
  });

  it("sends every call with its own client's account, also while another account's calls overlap it", async () => {
    const other = { server: "http://other.test", username: "two", password: "second" };
    let release: () => void = () => {};
    const held = new Promise<void>((resolve) => (release = resolve));
    bridge = installFakeBridge({
      authenticate_xtream: async ({ username }) => {
        if (username === ACCOUNT.username) await held;
        return { user_info: { auth: 1 } };
      },
      get_live_categories: () => [],
    });
    const refreshing = client().authenticate();
    // A new source is tested while the refresh waits for its panel.
    const testing = new XtreamClient(other);
    await testing.authenticate();
    await client().getLiveCategories();
    release();
    await refreshing;
    const accounts = bridge.calls.map((c) => [c.name, c.args.username, c.args.password]);
    expect(accounts).toEqual([
      ["authenticate_xtream", "user one", "p&ss#/word"],
      ["authenticate_xtream", "two", "second"],
      ["get_live_categories", "user one", "p&ss#/word"],
    ]);
  });

  it("fails without a whole account, and builds stream addresses from its own", async () => {
    bridge = installFakeBridge({ authenticate_xtream: () => ({ user_info: JSON.parse(sample("profile.json")) }) });
    const incomplete = new XtreamClient({ ...ACCOUNT, password: "" });
    await expect(incomplete.getLiveCategories()).rejects.toThrow("Not authenticated");
    expect(() => incomplete.buildLiveStreamUrl(1)).toThrow("Not authenticated");
    const api = client();
    expect((await api.authenticate()).user_info?.auth).toBe(1);
    expect(api.account).toEqual(ACCOUNT);
    expect(api.buildLiveStreamUrl(5)).toBe("http://panel.test:8080/live/user%20one/p%26ss%23%2Fword/5.ts");
    expect(api.buildVodStreamUrl(6, "mkv")).toBe("http://panel.test:8080/movie/user%20one/p%26ss%23%2Fword/6.mkv");
    expect(api.buildSeriesStreamUrl(7)).toBe("http://panel.test:8080/series/user%20one/p%26ss%23%2Fword/7.mp4");
  });

  it.each([
    ["an Xtream source", { type: "xtream", ...ACCOUNT }, ACCOUNT],
    ["an M3U source", { type: "m3u", ...ACCOUNT }, null],
    ["a source without its password", { type: "xtream", ...ACCOUNT, password: undefined }, null],
    ["no source", null, null],
  ])("the client of %s", (_, source, account) => {
    expect(xtreamClientOf(source)?.account ?? null).toEqual(account);
  });

  it("answers the short guide's listings, or an empty list on any failure", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    vi.spyOn(console, "warn").mockImplementation(() => {});
    const epg = JSON.parse(sample("short-epg.json"));
    bridge = installFakeBridge({
      get_epg: ({ streamId }) => (streamId === "1" ? epg : new CommandFailure("Failed to fetch EPG: refused")),
      fetch_playlist: () => new CommandFailure("Failed to download playlist: refused"),
    });
    const api = client();
    await expect(api.getEpg(1)).resolves.toEqual(epg.epg_listings);
    expect(bridge.calls[0].args).toMatchObject({ streamId: "1", limit: 2 });
    await expect(api.getEpg(2, 5)).resolves.toEqual([]);
    expect(bridge.calls.at(-1)!.args.url).toContain("&action=get_short_epg&stream_id=2&limit=5");
    expect(error).toHaveBeenCalledWith("EPG fetch error:", expect.any(String));
  });

  it("downloads the full guide through the core, else directly; an empty answer counts as a failure", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    let answer = "<tv></tv>";
    bridge = installFakeBridge({ fetch_playlist: () => answer });
    const api = client();
    await expect(api.getFullEpg()).resolves.toBe("<tv></tv>");
    expect(bridge.calls[0].args.url).toBe(
      "http://panel.test:8080/xmltv.php?username=user%20one&password=p%26ss%23%2Fword",
    );
    answer = "";
    const realFetch = globalThis.fetch;
    let status = 200;
    vi.stubGlobal(
      "fetch",
      vi.fn((input: RequestInfo | URL, init?: RequestInit) =>
        String(input).startsWith("ipc:")
          ? realFetch(input, init)
          : Promise.resolve(new Response("<tv>direct</tv>", { status })),
      ),
    );
    await expect(api.getFullEpg()).resolves.toBe("<tv>direct</tv>");
    status = 502;
    await expect(api.getFullEpg()).rejects.toThrow("HTTP 502");
    vi.unstubAllGlobals();
  });

  it("requests the panel directly when running without the core", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    vi.spyOn(console, "error").mockImplementation(() => {});
    vi.stubGlobal(
      "fetch",
      vi.fn(async (input: RequestInfo | URL) =>
        String(input).includes("get_vod_categories")
          ? new Response("", { status: 503 })
          : new Response('[{"series_id":1}]'),
      ),
    );
    const api = client();
    await expect(api.getSeries()).resolves.toEqual([{ series_id: 1 }]);
    await expect(api.getVodCategories()).rejects.toThrow("HTTP error! status: 503");
    vi.unstubAllGlobals();
  });

  it("masks passwords in any text", () => {
    expect(maskPassword("http://h/player_api.php?username=u&password=abc&action=x", "abc")).toBe(
      "http://h/player_api.php?username=u&password=***&action=x",
    );
    expect(maskPassword("http://h/live/u/a%2Fb/1.ts", "a/b")).toBe("http://h/live/u/***/1.ts");
  });
});
