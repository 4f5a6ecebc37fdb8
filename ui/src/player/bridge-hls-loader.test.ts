import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { LoaderCallbacks, LoaderConfiguration, LoaderContext } from "hls.js";
import { BridgeHlsLoader, bridgeHlsLoaderFor } from "./bridge-hls-loader";
import { hlsEngineSettings } from "./engine-settings";
import { isTextRequest, toArrayBuffer } from "./loader-response";
import { CommandFailure, installFakeBridge, type FakeBridge } from "../test/fake-bridge";

const PLAYLIST = "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=800000\nlow/index.m3u8\n";

function context(url: string, responseType = ""): LoaderContext {
  return { url, responseType, type: "manifest" } as unknown as LoaderContext;
}

function callbacks() {
  return {
    onSuccess: vi.fn(),
    onError: vi.fn(),
    onTimeout: vi.fn(),
    onAbort: vi.fn(),
  } satisfies LoaderCallbacks<LoaderContext>;
}

// Segments and media playlists: the engine retries them itself, the loader only reports.
const config = {} as LoaderConfiguration;

function settled(cb: ReturnType<typeof callbacks>) {
  return vi.waitFor(() => {
    if (cb.onSuccess.mock.calls.length + cb.onError.mock.calls.length === 0) throw new Error("pending");
  });
}

describe("loader answer type", () => {
  it.each([
    ["http://h/live/u/p/1.m3u8", "", true],
    ["http://h/hls/master.m3u8?token=1", "arraybuffer", true],
    ["http://h/subs/en.vtt", "arraybuffer", true],
    ["http://h/seg/00001.ts", "arraybuffer", false],
    ["http://h/key.bin", "text", true],
    ["http://h/seg/00001.TS.M3U8", "", false], // the markers are case-sensitive
  ])("%s (%s) is a text request: %s", (url, type, text) => {
    expect(isTextRequest(url, type)).toBe(text);
  });

  it("turns byte answers of either shape into the same buffer", () => {
    const expected = [0, 71, 255];
    expect(Array.from(new Uint8Array(toArrayBuffer(new Uint8Array(expected))))).toEqual(expected);
    expect(Array.from(new Uint8Array(toArrayBuffer(expected)))).toEqual(expected);
    const view = new Uint8Array([9, 0, 71, 255]).subarray(1);
    expect(Array.from(new Uint8Array(toArrayBuffer(view)))).toEqual(expected);
  });
});

describe("bridge HLS loader inside the shell", () => {
  let bridge: FakeBridge | undefined;
  afterEach(() => bridge?.restore());

  it("hands a playlist over unchanged as text, with its statistics", async () => {
    bridge = installFakeBridge({ proxy_hls_manifest: () => PLAYLIST });
    const loader = new BridgeHlsLoader();
    const cb = callbacks();
    const ctx = context("http://h/live/u/p/1.m3u8");
    loader.load(ctx, config, cb);
    await settled(cb);
    expect(bridge.calls).toMatchObject([{ name: "proxy_hls_manifest", args: { url: "http://h/live/u/p/1.m3u8" } }]);
    const [response, stats, gotContext, details] = cb.onSuccess.mock.calls[0];
    expect(response).toEqual({ url: "http://h/live/u/p/1.m3u8", data: PLAYLIST });
    expect(stats).toBe(loader.stats);
    expect(stats).toMatchObject({ aborted: false, loaded: PLAYLIST.length, total: PLAYLIST.length, retry: 0 });
    expect(stats.loading.start).toBeGreaterThan(0);
    expect(stats.loading.first).toBe(stats.loading.end);
    expect(stats.loading.end).toBeGreaterThanOrEqual(stats.loading.start);
    expect(gotContext).toBe(ctx);
    expect(details).toBeNull();
  });

  it("passes the channel's own user agent and referer with every fetch", async () => {
    bridge = installFakeBridge({
      proxy_hls_manifest: () => new CommandFailure("Failed to read manifest: boom"),
      proxy_stream: () => Array.from(new TextEncoder().encode(PLAYLIST)),
    });
    const Loader = bridgeHlsLoaderFor({ userAgent: "Mozilla/5.0 Foo/1", referer: "https://site.example/" });
    const cb = callbacks();
    new Loader().load(context("http://h/a.m3u8"), config, cb);
    await settled(cb);
    const args = { url: "http://h/a.m3u8", userAgent: "Mozilla/5.0 Foo/1", referer: "https://site.example/" };
    expect(bridge.calls.map(({ name, args }) => ({ name, args }))).toEqual([
      { name: "proxy_hls_manifest", args },
      { name: "proxy_stream", args },
    ]);
    // A channel without headers keeps the plain loader.
    expect(bridgeHlsLoaderFor({})).toBe(BridgeHlsLoader);
  });

  it("fetches segments as bytes, sized in bytes", async () => {
    const segment = new Uint8Array(1880).fill(0x47);
    bridge = installFakeBridge({ proxy_stream: () => segment });
    const loader = new BridgeHlsLoader();
    const cb = callbacks();
    loader.load(context("http://h/seg/00001.ts", "arraybuffer"), config, cb);
    await settled(cb);
    const [response, stats] = cb.onSuccess.mock.calls[0];
    expect(response.data).toBeInstanceOf(ArrayBuffer);
    expect(response.data.byteLength).toBe(1880);
    expect(stats.loaded).toBe(1880);
    expect(stats.total).toBe(1880);
  });

  it("falls back to the byte fetch when the manifest fetch fails, decoding UTF-8", async () => {
    const text = "#EXTM3U\n#EXTINF:6,Ünïcode\nseg1.ts\n";
    bridge = installFakeBridge({
      proxy_hls_manifest: () => new CommandFailure("Failed to read manifest: boom"),
      proxy_stream: () => Array.from(new TextEncoder().encode(text)),
    });
    const loader = new BridgeHlsLoader();
    const cb = callbacks();
    loader.load(context("http://h/a.m3u8"), config, cb);
    await settled(cb);
    expect(bridge.calls.map((c) => c.name)).toEqual(["proxy_hls_manifest", "proxy_stream"]);
    expect(cb.onSuccess.mock.calls[0][0].data).toBe(text);
  });

  it.each([
    ["HTTP error: 404 Not Found for URL: http://h/live/u/***/seg.ts", "error", 404],
    ["HTTP error: 503 Service Unavailable for URL: http://h/live/u/***/seg.ts", "error", 503],
    ["Request failed: Couldn't connect to server for URL: http://h/live/u/***/seg.ts", "error", 0],
    ["Request failed: Operation timed out after 60000 milliseconds with 0 bytes received for URL: x", "timeout", null],
    [
      "Failed to read response: Operation too slow. Less than 1 bytes/sec transferred the last 30 seconds",
      "timeout",
      null,
    ],
  ])("reports %s to the engine as %s %s and marks the statistics", async (failure, kind, code) => {
    bridge = installFakeBridge({ proxy_stream: () => new CommandFailure(failure) });
    const loader = new BridgeHlsLoader();
    const cb = callbacks();
    const ctx = context("http://h/live/u/p/seg.ts", "arraybuffer");
    loader.load(ctx, config, cb);
    await vi.waitFor(() => expect(cb.onError.mock.calls.length + cb.onTimeout.mock.calls.length).toBe(1));
    expect(cb.onSuccess).not.toHaveBeenCalled();
    if (kind === "error") expect(cb.onError).toHaveBeenCalledWith({ code, text: failure }, ctx, null, loader.stats);
    else expect(cb.onTimeout).toHaveBeenCalledWith(loader.stats, ctx, null);
    expect(loader.stats.aborted).toBe(true);
  });

  it("fails a playlist only when both fetches fail, with the byte fetch's text", async () => {
    bridge = installFakeBridge({
      proxy_hls_manifest: () => new CommandFailure("Request failed: refused for URL: x"),
      proxy_stream: () => new CommandFailure(""),
    });
    const loader = new BridgeHlsLoader();
    const cb = callbacks();
    loader.load(context("http://h/a.m3u8"), config, cb);
    await settled(cb);
    expect(cb.onError.mock.calls[0][0]).toEqual({ code: 0, text: "Unknown error" });
  });

  it("after abort, reports the abort and drops the late answer", async () => {
    let answer!: (value: unknown) => void;
    bridge = installFakeBridge({ proxy_stream: () => new Promise((resolve) => (answer = resolve)) });
    const loader = new BridgeHlsLoader();
    const cb = callbacks();
    loader.load(context("http://h/seg.ts", "arraybuffer"), config, cb);
    await vi.waitFor(() => expect(answer).toBeDefined());
    loader.abort();
    expect(loader.stats.aborted).toBe(true);
    expect(cb.onAbort).toHaveBeenCalledTimes(1);
    answer(new Uint8Array([1, 2, 3]));
    await new Promise((r) => setTimeout(r, 20));
    expect(cb.onSuccess).not.toHaveBeenCalled();
    expect(cb.onError).not.toHaveBeenCalled();
  });

  it("after destroy, calls nothing back and forgets the context", async () => {
    let fail!: (value: unknown) => void;
    bridge = installFakeBridge({ proxy_hls_manifest: () => new Promise((resolve) => (fail = resolve)) });
    const loader = new BridgeHlsLoader();
    const cb = callbacks();
    loader.load(context("http://h/a.m3u8"), config, cb);
    await vi.waitFor(() => expect(fail).toBeDefined());
    loader.destroy();
    expect(loader.context).toBeNull();
    fail(new CommandFailure("late"));
    await new Promise((r) => setTimeout(r, 20));
    expect(cb.onAbort).not.toHaveBeenCalled();
    expect(cb.onError).not.toHaveBeenCalled();
  });
});

describe("bridge HLS loader giving up on a fetch", () => {
  let bridge: FakeBridge | undefined;
  afterEach(() => bridge?.restore());

  /** The fetch calls the core was asked to cancel, by call id. */
  const cancelled = () => bridge!.calls.filter((c) => c.name === "cancel_call").map((c) => c.args.id);
  const fetchIds = () => bridge!.calls.filter((c) => c.name !== "cancel_call").map((c) => c.callId);

  it.each([
    ["aborted", (loader: BridgeHlsLoader) => loader.abort()],
    ["destroyed", (loader: BridgeHlsLoader) => loader.destroy()],
  ])("tells the core to stop a running fetch when %s, once", async (_, giveUp) => {
    bridge = installFakeBridge({ proxy_stream: () => new Promise(() => {}), cancel_call: () => null });
    const loader = new BridgeHlsLoader();
    loader.load(context("http://h/seg.ts", "arraybuffer"), config, callbacks());
    await vi.waitFor(() => expect(fetchIds()).toHaveLength(1));
    giveUp(loader);
    loader.abort();
    loader.destroy();
    expect(fetchIds()[0]).toMatch(/-\d+$/);
    expect(cancelled()).toEqual(fetchIds());
  });

  it("cancels only the fetch that runs: the byte fetch after a failed playlist fetch", async () => {
    bridge = installFakeBridge({
      proxy_hls_manifest: () => new CommandFailure("Failed to read manifest: boom"),
      proxy_stream: () => new Promise(() => {}),
      cancel_call: () => null,
    });
    const loader = new BridgeHlsLoader();
    loader.load(context("http://h/a.m3u8"), config, callbacks());
    await vi.waitFor(() => expect(fetchIds()).toHaveLength(2));
    loader.abort();
    expect(cancelled()).toEqual([fetchIds()[1]]);
  });

  it.each([
    ["answered", () => new Uint8Array([1, 2, 3])],
    ["failed", () => new CommandFailure("HTTP error: 404 Not Found for URL: http://h/seg.ts")],
  ])("cancels nothing once the fetch has %s", async (_, answer) => {
    bridge = installFakeBridge({ proxy_stream: answer, cancel_call: () => null });
    const loader = new BridgeHlsLoader();
    const cb = callbacks();
    loader.load(context("http://h/seg.ts", "arraybuffer"), config, cb);
    await settled(cb);
    loader.abort();
    loader.destroy();
    expect(fetchIds()).toHaveLength(1);
    expect(cancelled()).toEqual([]);
  });
});

describe("bridge HLS loader outside the shell", () => {
  afterEach(() => vi.unstubAllGlobals());

  it("fetches directly and reports error statuses as HTTP errors", async () => {
    const fetchMock = vi.fn(async (url: string) =>
      url.endsWith("missing.ts") ? new Response("no", { status: 404 }) : new Response("#EXTM3U\n"),
    );
    vi.stubGlobal("fetch", fetchMock);
    const ok = callbacks();
    new BridgeHlsLoader().load(context("http://h/a.m3u8"), config, ok);
    await settled(ok);
    expect(ok.onSuccess.mock.calls[0][0].data).toBe("#EXTM3U\n");

    const missing = callbacks();
    new BridgeHlsLoader().load(context("http://h/missing.ts", "arraybuffer"), config, missing);
    await settled(missing);
    expect(missing.onError.mock.calls[0][0]).toEqual({ code: 404, text: "HTTP error: 404" });
  });

  it("aborts a running direct fetch", async () => {
    let signal: AbortSignal | undefined;
    vi.stubGlobal(
      "fetch",
      vi.fn((_url: string, init?: RequestInit) => {
        signal = init?.signal ?? undefined;
        return new Promise<Response>(() => {});
      }),
    );
    const loader = new BridgeHlsLoader();
    loader.load(context("http://h/seg.ts", "arraybuffer"), config, callbacks());
    loader.abort();
    expect(signal?.aborted).toBe(true);
  });
});

describe("bridge HLS loader retries and time limits", () => {
  let bridge: FakeBridge | undefined;
  // The engine hands the manifest's policy to the loader, which retries by it.
  const manifest = { loadPolicy: hlsEngineSettings("").manifestLoadPolicy.default } as LoaderConfiguration;

  beforeEach(() => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    for (const level of ["info", "warn", "error"] as const) vi.spyOn(console, level).mockImplementation(() => {});
  });
  afterEach(() => {
    bridge?.restore();
    vi.useRealTimers();
    vi.restoreAllMocks();
  });

  function manifestFailing(times: number, failure = "HTTP error: 404 Not Found for URL: http://h/a.m3u8") {
    let calls = 0;
    // Both fetch commands fail alike, as they do for an HTTP error.
    const answer = () => (calls < times * 2 ? (calls++, new CommandFailure(failure)) : PLAYLIST);
    return installFakeBridge({
      proxy_hls_manifest: answer,
      proxy_stream: () => (calls++, new CommandFailure(failure)),
    });
  }

  const manifestCalls = () => bridge!.calls.filter((c) => c.name === "proxy_hls_manifest").length;

  // Lets the fake bridge answer (real I/O turns; only the loader's timers are fake).
  async function until(check: () => boolean) {
    for (let i = 0; i < 500 && !check(); i++) await new Promise((resolve) => setImmediate(resolve));
    expect(check()).toBe(true);
  }
  const reported = (cb: ReturnType<typeof callbacks>) => () =>
    cb.onSuccess.mock.calls.length + cb.onError.mock.calls.length + cb.onTimeout.mock.calls.length > 0;

  it("asks again 1000 ms after each failure, even after a 404, and hands over the answer that comes", async () => {
    bridge = manifestFailing(2);
    const loader = new BridgeHlsLoader();
    const cb = callbacks();
    loader.load(context("http://h/a.m3u8"), manifest, cb);
    await until(() => bridge!.calls.length === 2); // the byte fetch fails too
    await vi.advanceTimersByTimeAsync(999);
    expect(manifestCalls()).toBe(1);
    await vi.advanceTimersByTimeAsync(1);
    await until(() => bridge!.calls.length === 4);
    await vi.advanceTimersByTimeAsync(1000);
    await until(reported(cb));
    expect(manifestCalls()).toBe(3);
    expect(cb.onSuccess.mock.calls[0][0].data).toBe(PLAYLIST);
    expect(cb.onError).not.toHaveBeenCalled();
    expect(loader.stats.retry).toBe(2);
  });

  it("reports the status once the six retries are used up", async () => {
    bridge = manifestFailing(Infinity);
    const loader = new BridgeHlsLoader();
    const cb = callbacks();
    loader.load(context("http://h/a.m3u8"), manifest, cb);
    for (let i = 0; i < 7 && cb.onError.mock.calls.length === 0; i++) {
      await until(() => bridge!.calls.length === 2 * (i + 1));
      await vi.advanceTimersByTimeAsync(1000);
    }
    await until(reported(cb));
    expect(manifestCalls()).toBe(7);
    expect(cb.onError).toHaveBeenCalledTimes(1);
    expect(cb.onError.mock.calls[0][0].code).toBe(404);
  });

  it("gives up on an answer that takes longer than the engine's time limit and reports a timeout", async () => {
    bridge = installFakeBridge({ proxy_stream: () => new Promise(() => {}) });
    const loader = new BridgeHlsLoader();
    const cb = callbacks();
    const ctx = context("http://h/seg.ts", "arraybuffer");
    const policy = { ...manifest.loadPolicy, timeoutRetry: null, errorRetry: null };
    loader.load(ctx, { loadPolicy: policy } as LoaderConfiguration, cb);
    await vi.advanceTimersByTimeAsync(19_999);
    expect(cb.onTimeout).not.toHaveBeenCalled();
    expect(bridge.calls.map((c) => c.name)).toEqual(["proxy_stream"]);
    await vi.advanceTimersByTimeAsync(1);
    expect(cb.onTimeout).toHaveBeenCalledWith(loader.stats, ctx, null);
    expect(cb.onError).not.toHaveBeenCalled();
    loader.destroy();
    const [segment, ...rest] = bridge.calls;
    expect(rest).toEqual([{ name: "cancel_call", args: { id: segment.callId } }]);
  });

  it("asks again after a timeout when the policy retries timeouts", async () => {
    let answered = 0;
    bridge = installFakeBridge({
      proxy_hls_manifest: () => (answered++ === 0 ? new Promise(() => {}) : PLAYLIST),
    });
    const loader = new BridgeHlsLoader();
    const cb = callbacks();
    loader.load(context("http://h/a.m3u8"), manifest, cb);
    await until(() => manifestCalls() === 1);
    await vi.advanceTimersByTimeAsync(20_000 + 1000);
    await until(reported(cb));
    expect(manifestCalls()).toBe(2);
    expect(cb.onTimeout).not.toHaveBeenCalled();
    expect(cb.onSuccess).toHaveBeenCalledTimes(1);
    loader.destroy();
    const [first, cancel, second] = bridge.calls;
    expect(cancel).toEqual({ name: "cancel_call", args: { id: first.callId } });
    expect(second).toMatchObject({ name: "proxy_hls_manifest" });
    expect(bridge.calls).toHaveLength(3);
  });
});
