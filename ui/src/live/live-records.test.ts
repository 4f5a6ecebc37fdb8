import { describe, expect, it } from "vitest";
import type { LiveChannel } from "./live-channel";
import { channelOfIntentData, channelOfLibraryItem, libraryItemOf } from "./live-records";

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
  ])("%s", (_name, make, expected) => {
    expect(make()).toMatchObject(expected);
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
