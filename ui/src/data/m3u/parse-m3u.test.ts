import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { describe, expect, it } from "vitest";
import { readSample } from "../../test/shared-data";
import { parseM3U } from "./parse-m3u";
import { serializePlaylist } from "./playlist-copy";
import { extractXtreamCredentials, isXtreamUrl } from "./xtream-detection";

describe("parseM3U", () => {
  it("reads attributes in any case with blanks around '=', names after the first comma outside quotes, and groups in order", async () => {
    const text = [
      '#extm3u x-tvg-url="http://guide"',
      '#EXTINF:-1 TVG-ID = "news.uk" tvg-name="News UK" tvg-logo="http://l/n.png" group-title="News",News, Weather',
      "http://s/1.ts",
      "",
      '#EXTINF :-1 tvg-name="Only Tvg Name" group-title="",',
      "  http://s/2.ts  ",
      "#EXTINF:-1,",
      "http://s/3.ts",
      '#EXTINF:-1 group-title="Sport",Match',
      "#EXTVLCOPT:http-user-agent=Foo",
      "http://s/4.ts",
      '#EXTINF:-1 group-title="News",Second',
      "http://s/5.ts",
    ].join("\r\n");
    const { channels, groups } = await parseM3U(text);
    expect(channels.map((c) => [c.id, c.name, c.group, c.url])).toEqual([
      ["1", "News, Weather", "News", "http://s/1.ts"],
      ["2", "Only Tvg Name", undefined, "http://s/2.ts"],
      ["3", "Channel 3", undefined, "http://s/3.ts"],
      ["4", "Match", "Sport", "http://s/4.ts"],
      ["5", "Second", "News", "http://s/5.ts"],
    ]);
    expect(channels[0]).toMatchObject({
      tvgId: "news.uk",
      tvgName: "News UK",
      tvgLogo: "http://l/n.png",
      logo: "http://l/n.png",
      stream_icon: "http://l/n.png",
    });
    expect(channels[0].http).toBeUndefined();
    expect(channels[3].http).toEqual({ userAgent: "Foo" });
    expect(groups).toEqual(["News", "Sport"]);
  });

  // The table the core's parser reads too (tests/fixtures at the repository root).
  interface SharedCase {
    name: string;
    lines: string[];
    eol?: string;
    channels: Record<string, unknown>[];
    ui?: { channels: Record<string, unknown>[] };
  }
  const shared = JSON.parse(readFileSync(resolve(process.cwd(), "../tests/fixtures/m3u-cases.json"), "utf8")) as {
    cases: SharedCase[];
  };
  it.each(shared.cases.map((c) => [c.name, c] as const))("reads the shared case: %s", async (_name, c) => {
    const { channels } = await parseM3U(c.lines.join(c.eol ?? "\n") + (c.eol ?? "\n"));
    const expected = c.ui?.channels ?? c.channels;
    expect(channels).toHaveLength(expected.length);
    expected.forEach((fields, i) => {
      for (const [key, value] of Object.entries(fields)) {
        // null in the table: absent here.
        expect(channels[i][key], `${c.name}: channel ${i} ${key}`).toEqual(value === null ? undefined : value);
      }
    });
  });

  it("ignores URL lines without an #EXTINF and counts every #EXTINF for ids", async () => {
    const text = "#EXTM3U\nhttp://stray/0.ts\n#EXTINF:-1,Lost\n#EXTINF:-1,Kept\nhttp://s/k.ts\nhttp://stray/1.ts\n";
    const { channels } = await parseM3U(text);
    expect(channels.map((c) => [c.id, c.name])).toEqual([["2", "Kept"]]);
  });

  it.each([
    ["", "File is empty or could not be read"],
    ["#EXTINF:-1,A\nhttp://s/a.ts\n", "Invalid M3U file format - missing #EXTM3U header"],
    ["   \n  ", "Invalid M3U file format - missing #EXTM3U header"],
  ])("refuses %j", async (text, message) => {
    await expect(parseM3U(text)).rejects.toThrow(message);
  });

  it("reports progress every 2,000 lines and the count at the end", async () => {
    const lines = ["#EXTM3U"];
    for (let i = 0; i < 2_500; i++) lines.push(`#EXTINF:-1,C${i}`, `http://s/${i}.ts`);
    const reports: string[] = [];
    const { channels } = await parseM3U(lines.join("\n"), (text) => reports.push(text));
    expect(channels).toHaveLength(2_500);
    expect(reports).toEqual([
      "Preparing parser...",
      "Parsed 2,000 lines...",
      "Parsed 4,000 lines...",
      "Found 2500 Channels",
    ]);
  });

  it("reads the real-world sample and writes a local copy that reads back the same", async () => {
    const { channels, groups } = await parseM3U(readSample("m3u/free-tv-playlist.m3u8"));
    expect(channels.length).toBeGreaterThan(2_000);
    expect(groups.length).toBeGreaterThan(10);
    // Names with commas and per-channel headers come back too.
    channels[0].name = "The Good, the Bad and the Ugly";
    channels[1].http = { userAgent: "Mozilla/5.0 (X11) Foo/1", referer: "https://r.example/" };
    channels[2].http = { headers: { "X-Token": "a&b=c%" } };
    channels[3].catchupDays = 3;
    const again = await parseM3U(serializePlaylist(channels));
    const fields = (c: (typeof channels)[number]) => [
      c.name,
      c.url,
      c.tvgId || undefined,
      c.tvgLogo || undefined,
      c.group,
      c.http,
      c.catchupDays,
    ];
    expect(again.channels.map(fields)).toEqual(channels.map(fields));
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
