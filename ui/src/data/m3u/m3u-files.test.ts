// What the interface still does with M3U text itself: checking a picked
// file, writing the local copy of a playlist read through an Xtream account,
// and recognising Xtream addresses. (Parsing is the core's; its cases are in
// tests/fixtures/m3u-cases.json.)
import { describe, expect, it } from "vitest";
import { serializePlaylist } from "./playlist-copy";
import { checkPlaylistText } from "./playlist-text";
import { extractXtreamCredentials, isXtreamUrl } from "./xtream-detection";

describe("a picked playlist file", () => {
  it.each([
    ["", "File is empty or could not be read"],
    ["#EXTINF:-1,A\nhttp://s/a.ts\n", "Invalid M3U file format - missing #EXTM3U header"],
    ["   \n  ", "Invalid M3U file format - missing #EXTM3U header"],
  ])("is refused: %j", (text, message) => {
    expect(() => checkPlaylistText(text)).toThrow(message);
  });

  it("is taken with the header in any case after blank lines", () => {
    expect(() => checkPlaylistText("\n  #extm3u\n")).not.toThrow();
  });
});

describe("the local copy of a playlist", () => {
  it("keeps names, attributes, catch-up days and every header, quotes dropped from values", () => {
    const text = serializePlaylist([
      { id: "1", name: "The Good, the Bad", tvgId: "g.1", tvgName: 'Say "hi"', group: "Films", url: "http://s/1.ts" },
      {
        id: "2",
        name: "B",
        tvgLogo: "http://l/b.png",
        catchupDays: 3,
        url: "http://s/2.ts",
        http: { userAgent: "UA/1", referer: "https://r/", headers: { "X-Token": "a&b=c%" } },
      },
    ]);
    expect(text.split("\n")).toEqual([
      "#EXTM3U",
      '#EXTINF:-1 tvg-id="g.1" tvg-name="Say hi" group-title="Films",The Good, the Bad',
      "http://s/1.ts",
      '#EXTINF:-1 tvg-logo="http://l/b.png" catchup-days="3",B',
      "#EXTVLCOPT:http-user-agent=UA/1",
      "#EXTVLCOPT:http-referrer=https://r/",
      "http://s/2.ts|X-Token=a%26b%3Dc%25",
      "",
    ]);
  });
});

describe("Xtream address detection", () => {
  it.each([
    [
      "http://h:8080/get.php?username=u&password=p&type=m3u_plus",
      true,
      { server: "http://h:8080", username: "u", password: "p" },
    ],
    ["http://h/player_api.php?username=u&password=p", true, { server: "http://h", username: "u", password: "p" }],
    ["https://h/list?username=u&password=p&type=m3u8", true, { server: "https://h", username: "u", password: "p" }],
    ["https://h/list?username=u&password=p&type=hls", false, { server: "https://h", username: "u", password: "p" }],
    ["http://h/get.php?username=u", false, null],
    ["http://h/get.php?username=&password=p", true, null],
    ["not an address", false, null],
  ])("%s", (address, xtream, credentials) => {
    expect(isXtreamUrl(address)).toBe(xtream);
    expect(extractXtreamCredentials(address)).toEqual(credentials);
  });
});
