import { afterEach, describe, expect, it, vi } from "vitest";
import Hls from "hls.js";
import { BridgeHlsLoader } from "./bridge-hls-loader";
import { hlsEngineSettings } from "./engine-settings";
import { installFakeBridge, type FakeBridge } from "../test/fake-bridge";

const MASTER = `#EXTM3U
#EXT-X-STREAM-INF:BANDWIDTH=800000,RESOLUTION=640x360
low/index.m3u8
#EXT-X-STREAM-INF:BANDWIDTH=2500000,RESOLUTION=1280x720
high/index.m3u8
`;

describe("the HLS engine with the bridge loader", () => {
  let bridge: FakeBridge | undefined;
  let hls: Hls | undefined;
  afterEach(() => {
    hls?.destroy();
    bridge?.restore();
    vi.restoreAllMocks();
  });

  it("takes the fixed settings, with their load limits and retries", () => {
    hls = new Hls({ ...hlsEngineSettings(""), loader: BridgeHlsLoader as unknown as typeof Hls.DefaultConfig.loader });
    const config = hls.config;
    expect(config.loader).toBe(BridgeHlsLoader);
    expect(config.maxBufferLength).toBe(30);
    expect(config.maxMaxBufferLength).toBe(60);
    expect(config.backBufferLength).toBe(90);
    expect(config.fragLoadPolicy.default.maxLoadTimeMs).toBe(20000);
    expect(config.fragLoadPolicy.default.errorRetry?.maxNumRetry).toBe(10);
    expect(config.manifestLoadPolicy.default.errorRetry?.maxNumRetry).toBe(6);
    expect(config.playlistLoadPolicy.default.errorRetry?.retryDelayMs).toBe(1000);
  });

  it("reads a master playlist through the core and resolves relative variants against it", async () => {
    vi.spyOn(console, "info").mockImplementation(() => {});
    bridge = installFakeBridge({ proxy_hls_manifest: () => MASTER });
    hls = new Hls({
      ...hlsEngineSettings(""),
      enableWorker: false,
      loader: BridgeHlsLoader as unknown as typeof Hls.DefaultConfig.loader,
    });
    const parsed = new Promise<string[]>((resolve) =>
      hls!.on(Hls.Events.MANIFEST_PARSED, (_e, data) => resolve(data.levels.map((l) => l.url[0]))),
    );
    hls.loadSource("http://panel.example/hls/chan/master.m3u8");
    expect(await parsed).toEqual([
      "http://panel.example/hls/chan/low/index.m3u8",
      "http://panel.example/hls/chan/high/index.m3u8",
    ]);
    // Made cancellable: it carries a call id.
    expect(bridge.calls[0]).toEqual({
      name: "proxy_hls_manifest",
      args: { url: "http://panel.example/hls/chan/master.m3u8" },
      callId: expect.any(String),
    });
  });
});
