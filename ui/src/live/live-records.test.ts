import { describe, expect, it } from "vitest";
import { m3uChannelRecord } from "../frame/search/search-records";
import type { LiveChannel } from "./live-channel";
import { channelOfIntentData, channelOfLibraryItem, libraryItemOf } from "./live-records";

const http = { userAgent: "Box/2", referer: "http://portal.example/" };

describe("channels from records", () => {
  it.each<[string, () => LiveChannel, Partial<LiveChannel>]>([
    [
      "a numeric favourite without a stream id plays by its item id",
      () => channelOfLibraryItem({ itemId: 42, name: "News", logo: "" }, "Favorites"),
      { id: "42", name: "News", logo: undefined, group: "Favorites", streamId: 42, url: undefined },
    ],
    [
      "an M3U history entry keeps its text id, group and address",
      () => channelOfLibraryItem({ itemId: "m3u-7", name: "Alpha", group: "Docs", url: "http://s/a.ts" }, "Recent"),
      { id: "m3u-7", group: "Docs", streamId: "m3u-7", url: "http://s/a.ts" },
    ],
    [
      "an Xtream stream another view sends",
      () =>
        channelOfIntentData(
          {
            stream_id: 11,
            name: "News A",
            stream_icon: "http://i/a.png",
            category_name: "News",
            epg_channel_id: "news.a",
            url: "http://elsewhere.example/live/other/pw/11.ts",
          },
          "xtream",
        ),
      {
        id: "11",
        name: "News A",
        logo: "http://i/a.png",
        group: "News",
        streamId: 11,
        epgId: "news.a",
        url: undefined,
      },
    ],
    [
      "an M3U channel row the guide sends plays its own address",
      () =>
        channelOfIntentData(
          { stream_id: 3, name: "Alpha", category_name: "Docs", direct_source: "http://s/alpha.m3u8" },
          "m3u",
        ),
      { id: "3", streamId: 3, group: "Docs", url: "http://s/alpha.m3u8" },
    ],
    [
      "a library record another view sends, without a group",
      () =>
        channelOfIntentData(
          { id: "m3u-7", streamId: "m3u-7", name: "Alpha", logo: "http://i/b.png", url: "http://s/a.ts" },
          "m3u",
        ),
      { id: "m3u-7", group: "Live", streamId: "m3u-7", logo: "http://i/b.png", epgId: undefined, url: "http://s/a.ts" },
    ],
    [
      "a channel kept in the library reads back the same",
      () =>
        channelOfLibraryItem(
          libraryItemOf({ id: "5", name: "Five", group: "Sports", streamId: 5, url: "http://s/5", logo: "l" }),
          "Favorites",
        ),
      { id: "5", name: "Five", group: "Sports", streamId: 5, url: "http://s/5", logo: "l" },
    ],
    [
      "a channel with its own headers, kept as a favourite or in the history (and stored), reads back with them",
      () =>
        channelOfLibraryItem(
          JSON.parse(JSON.stringify(libraryItemOf({ id: "9", name: "Nine", group: "Docs", url: "http://s/9", http }))),
          "Recent",
        ),
      { id: "9", url: "http://s/9", http },
    ],
    [
      "a search result of a playlist channel with its own headers, opened in Live TV",
      () =>
        channelOfIntentData(
          m3uChannelRecord({ id: "4", name: "Four", url: "http://s/4.m3u8", group: "Docs", http }, 3) as Record<
            string,
            unknown
          >,
          "m3u",
        ),
      { id: "4", url: "http://s/4.m3u8", http },
    ],
  ])("%s", (_name, make, expected) => {
    expect(make()).toMatchObject(expected);
  });

  it("leaves out headers a record does not have, and blank ones", () => {
    const channel = channelOfLibraryItem({ itemId: 3, name: "Three", http: { userAgent: "", referer: 7 } }, "Recent");
    expect(channel).not.toHaveProperty("http");
    expect(libraryItemOf(channel)).not.toHaveProperty("http");
  });

  it("keeps a channel in the library with its kind and the fields that play it again", () => {
    expect(libraryItemOf({ id: "5", name: "Five", group: "Sports", streamId: 5, epgId: "x" })).toEqual({
      type: "channel",
      itemId: "5",
      name: "Five",
      logo: undefined,
      url: undefined,
      streamId: 5,
      group: "Sports",
    });
  });
});
