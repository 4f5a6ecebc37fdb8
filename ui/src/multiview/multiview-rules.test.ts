import { describe, expect, it } from "vitest";
import { defaultMultiViewSlots } from "../state/defaults";
import type { MultiViewSlot } from "../state/types";
import {
  columnsOf,
  emptied,
  filled,
  m3uChannel,
  pickerList,
  shownChannels,
  slotAddress,
  type SlotChannel,
} from "./multiview-rules";

const channel = (id: string, group = "1", name = `Channel ${id}`): SlotChannel => ({
  id,
  name,
  group,
  streamId: Number(id),
});
const audible = (slots: readonly MultiViewSlot[]) => slots.filter((s) => s.channel && !s.isMuted).map((s) => s.id);

describe("multi-view slots", () => {
  it("lays one channel out in one column and two or more in two", () => {
    const one = filled(defaultMultiViewSlots(), 2, channel("5"));
    expect(columnsOf(defaultMultiViewSlots())).toBe(2);
    expect(columnsOf(one)).toBe(1);
    expect(columnsOf(filled(one, 0, channel("6")))).toBe(2);
  });

  it("gives the sound to the slot just filled, and removing it leaves none audible", () => {
    let slots = filled(defaultMultiViewSlots(), 0, channel("1"));
    slots = filled(slots, 3, channel("4"));
    expect(audible(slots)).toEqual([3]);
    slots = emptied(slots, 3);
    expect(audible(slots)).toEqual([]);
    expect(slots[3].channel).toBeNull();
    expect(slots[0].channel?.stream_id).toBe(1);
  });

  it.each([
    [{ url: "http://m3u/a.ts", streamId: 3 }, "http://m3u/a.ts"],
    [{ stream_id: 7 }, "http://srv/live/u/p/7.ts"],
    [{ streamId: 8 }, "http://srv/live/u/p/8.ts"],
    [{}, ""],
  ])("plays %o from %s", (fields, address) => {
    expect(slotAddress(fields, (id) => `http://srv/live/u/p/${id}.ts`)).toBe(address);
  });
});

describe("the picker's lists", () => {
  const all = [channel("1", "news", "BBC News"), channel("2", "adult", "Late"), channel("3", "news", "CNN")];
  const rules = (fields: Partial<{ hiddenChannels: string[]; locked: string[] }>) => ({
    filters: {
      hiddenCategories: [],
      hiddenVodCategories: [],
      hiddenSeriesCategories: [],
      hiddenChannels: fields.hiddenChannels ?? [],
    },
    lockedCategories: fields.locked ?? [],
    isParentalLocked: true,
  });

  it("keeps a playlist channel's own headers in the slot it fills", () => {
    const http = { userAgent: "Box/2", referer: "http://portal.example/" };
    expect(m3uChannel({ id: "4", name: "Four", url: "http://s/4.m3u8", http })).toMatchObject({
      url: "http://s/4.m3u8",
      http,
    });
    expect(m3uChannel({ id: "5", name: "Five", url: "http://s/5.ts" })).not.toHaveProperty("http");
  });

  it("leaves out hidden channels and, while locked, channels of locked categories", () => {
    expect(shownChannels(all, rules({ locked: ["adult"], hiddenChannels: ["3"] })).map((c) => c.id)).toEqual(["1"]);
  });

  it.each([
    ["all", "", ["1", "2", "3"]],
    ["favorites", "", ["3"]],
    ["categories", "", ["2"]],
    ["all", "bbc", ["1"]],
  ] as const)("mode %s searching %j", (mode, search, ids) => {
    expect(pickerList(mode, all, [all[1]], new Set(["3"]), search).map((c) => c.id)).toEqual(ids);
  });
});
