import { describe, expect, it } from "vitest";
import { guideChoices, suggestedKeys } from "./guide-choices";

const entries = [
  { key: "bbc2.uk", name: "BBC Two" },
  { key: "Sky Sports Main Event", name: "" },
  { key: "skysports.news.uk", name: "Sky Sports News" },
  { key: "cnn.us", name: "CNN International" },
  { key: "Sky Cinema", name: "" },
  { key: "0042", name: "Local 42" },
];

describe("choosing a guide channel by hand", () => {
  it.each([
    [
      "the matcher's answer leads, then channels sharing words",
      "Sky Sports Main Event HD",
      null,
      ["Sky Sports Main Event", "skysports.news.uk", "Sky Cinema"],
    ],
    ["a stream id form is the surest answer", "Unknown", "42", ["0042"]],
    ["the guide's own name counts", "CNN", null, ["cnn.us"]],
    ["nothing alike suggests nothing", "Zzz", null, []],
  ])("%s", (_, name, streamId, expected) => {
    expect(suggestedKeys(name, streamId, entries)).toEqual(expected);
  });

  it.each([
    ["", ["cnn.us", "bbc2.uk", "Sky Sports Main Event", "skysports.news.uk", "Sky Cinema", "0042"]],
    ["SKY", ["Sky Sports Main Event", "skysports.news.uk", "Sky Cinema"]],
    [" two ", ["bbc2.uk"]],
    ["international", ["cnn.us"]],
    ["nothing", []],
  ])("lists suggestions first, then the search's hits by id or name (%j)", (search, expected) => {
    expect(guideChoices(["cnn.us"], entries, search).map((e) => e.key)).toEqual(expected);
  });
});
