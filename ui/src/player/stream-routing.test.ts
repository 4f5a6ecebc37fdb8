import { describe, expect, it, vi } from "vitest";
import { classifyStream } from "./stream-kind";
import { resolvePlaybackAddress } from "./playback-address";
import { choosePlaybackPath } from "./playback-path";
import { maskAddress } from "./mask-address";

describe("stream kind", () => {
  it.each([
    ["http://srv:8080/live/user/pass/101.ts", "ts", false],
    ["http://srv:8080/live/user/pass/101.m3u8", "hls", false],
    ["http://srv/live/user/pass/101", "ts", false],
    ["http://cdn/hls/master.M3U8?token=a", "hls", false],
    ["http://srv/movie/user/pass/55.mkv", "mkv", false],
    ["http://srv/movie/user/pass/55.MP4?x=1", "mp4", false],
    ["http://srv/movie/user/pass/55", "mp4", false],
    ["http://srv/series/user/pass/9.avi", "avi", false],
    ["http://srv/series/user/pass/9.webm", "webm", false],
    ["http://srv/series/user/pass/9", "mp4", false],
    ["http://cdn/channel.ts?auth=1", "ts", false],
    ["http://cdn/play?id=7", "unknown", false],
    ["not a url/clip.mkv?x", "mkv", false],
    ["asset://localhost/home/u/clip.mkv", "mkv", true],
    ["http://asset.localhost/home/u/rec.TS", "ts", true],
    ["https://asset.localhost/home/u/noext", "mp4", true],
  ])("%s is %s (local file: %s)", (address, kind, isLocalFile) => {
    expect(classifyStream(address)).toEqual({ kind, isLocalFile });
  });
});

describe("playback address", () => {
  const relay = (address: string) => Promise.resolve(`http://127.0.0.1:5000/stream?url=${encodeURIComponent(address)}`);

  it.each([
    ["IPTV live address is relayed", "http://h/live/u/p/1.ts", true],
    ["credentials in the query are relayed", "http://h/get.php?username=u&password=p&type=ts", true],
    [
      "a relay address is not wrapped twice",
      "http://127.0.0.1:5000/stream?url=http%3A%2F%2Fh%2Flive%2Fu%2Fp%2F1.ts",
      false,
    ],
    ["a plain M3U address is played directly", "http://cdn.example/channels/news.ts", false],
    ["a local file is never relayed", "asset://localhost/movie/u/p/x.mp4", false],
  ])("%s", async (_name, address, relayed) => {
    const relayFor = vi.fn(relay);
    const played = await resolvePlaybackAddress(address, relayFor);
    expect(relayFor).toHaveBeenCalledTimes(relayed ? 1 : 0);
    expect(played).toBe(relayed ? await relay(address) : address);
  });

  it("relays a channel that asks for its own headers, with them, even from a plain address", async () => {
    const http = { userAgent: "Mozilla/5.0 Foo/1", referer: "https://site.example/" };
    const relayFor = vi.fn(relay);
    const address = "http://cdn.example/channels/news.ts";
    await expect(resolvePlaybackAddress(address, relayFor, http)).resolves.toBe(await relay(address));
    expect(relayFor).toHaveBeenCalledWith(address, http);
    await expect(resolvePlaybackAddress(address, relayFor, {})).resolves.toBe(address);
  });

  it("plays the address directly when the relay is not available", async () => {
    const address = "http://h/live/u/p/1.ts";
    await expect(resolvePlaybackAddress(address, () => Promise.reject("Proxy server not started"))).resolves.toBe(
      address,
    );
    await expect(resolvePlaybackAddress(address, null)).resolves.toBe(address);
  });
});

describe("playback path", () => {
  it.each([
    [{ kind: "hls", isLocalFile: false }, true, "hls"],
    [{ kind: "hls", isLocalFile: true }, true, "video"],
    [{ kind: "ts", isLocalFile: false }, true, "mpegts"],
    [{ kind: "ts", isLocalFile: false }, false, "video"],
    [{ kind: "ts", isLocalFile: true }, true, "video"],
    [{ kind: "mp4", isLocalFile: false }, true, "video"],
    [{ kind: "mkv", isLocalFile: false }, true, "video"],
    [{ kind: "unknown", isLocalFile: false }, true, "video"],
  ] as const)("%o with MPEG-TS support %s goes to %s", (stream, mpegts, path) => {
    expect(choosePlaybackPath(stream, mpegts)).toBe(path);
  });
});

describe("masked addresses in logs", () => {
  it.each([
    ["http://h:8080/live/user/secret/1.ts", "http://h:8080/live/user/***/1.ts"],
    ["http://h/series/user/secret/9.mkv?x=1", "http://h/series/user/***/9.mkv?x=1"],
    ["http://h/get.php?username=u&password=secret&type=m3u", "http://h/get.php?username=u&password=***&type=m3u"],
    ["http://cdn/hls/master.m3u8", "http://cdn/hls/master.m3u8"],
    ["http://h/timeshift/u/secret/60/2025-02-26:19-30/7.ts", "http://h/timeshift/u/***/60/2025-02-26:19-30/7.ts"],
  ])("%s", (address, masked) => {
    expect(maskAddress(address)).toBe(masked);
  });
});
