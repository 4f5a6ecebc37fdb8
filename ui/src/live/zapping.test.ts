import { describe, expect, it } from "vitest";
import type { LiveChannel } from "./live-channel";
import { isTypingTarget } from "../lib/typing-target";
import { channelByNumber, enterDigit, stepChannel, zapActionOf } from "./zapping";

const channel = (id: string, num?: number | string): LiveChannel => ({ id, name: id, group: "G", url: "", num });
const list = ["a", "b", "c"].map((id) => channel(id));

describe("keys", () => {
  const free = { typing: false, playerFocused: false, modified: false };
  it.each([
    ["PageDown", free, { kind: "step", step: 1 }],
    ["PageUp", free, { kind: "step", step: -1 }],
    ["ArrowDown", free, { kind: "none" }],
    ["ArrowDown", { ...free, playerFocused: true }, { kind: "step", step: 1 }],
    ["ArrowUp", { ...free, playerFocused: true }, { kind: "step", step: -1 }],
    ["7", free, { kind: "digit", digit: "7" }],
    ["Backspace", free, { kind: "last" }],
    ["i", free, { kind: "info" }],
    ["M", free, { kind: "mute" }],
    ["7", { ...free, typing: true }, { kind: "none" }],
    ["PageDown", { ...free, typing: true }, { kind: "none" }],
    ["Backspace", { ...free, typing: true }, { kind: "none" }],
    ["k", { ...free, modified: true }, { kind: "none" }],
    ["3", { ...free, modified: true }, { kind: "none" }],
    ["3", { ...free, dialogOpen: true }, { kind: "none" }],
    ["PageDown", { ...free, dialogOpen: true }, { kind: "none" }],
  ] as const)("%s with %o", (key, context, action) => {
    expect(zapActionOf(key, context)).toEqual(action);
  });

  it("leaves keys to fields that take them", () => {
    const input = (type: string) => Object.assign(document.createElement("input"), { type });
    const editable = document.createElement("div");
    editable.contentEditable = "true";
    Object.defineProperty(editable, "isContentEditable", { value: true });
    expect(
      [input("text"), input("search"), input("range"), document.createElement("textarea"), editable].map(
        isTypingTarget,
      ),
    ).toEqual([true, true, true, true, true]);
    expect([input("checkbox"), input("button"), document.createElement("div"), null].map(isTypingTarget)).toEqual([
      false,
      false,
      false,
      false,
    ]);
  });
});

describe("channel up and down", () => {
  it.each([
    ["a", 1, "b"],
    ["c", 1, "a"],
    ["a", -1, "c"],
    ["b", -1, "a"],
    [null, 1, "a"],
    [null, -1, "c"],
    ["gone", 1, "a"],
  ] as const)("from %s by %i gives %s", (from, step, to) => {
    expect(stepChannel(list, from ? channel(from) : null, step)?.id).toBe(to);
  });

  it("gives nothing for an empty list", () => {
    expect(stepChannel([], null, 1)).toBeNull();
  });
});

describe("channel numbers", () => {
  // Own numbers where the panel gives them, else the place in the list.
  const numbered = [
    channel("zero", 0),
    channel("one", "1"),
    channel("ten", 10),
    channel("eleven", "11"),
    channel("five", 5),
  ];
  const twelve = Array.from({ length: 12 }, (_, i) => channel(`c${i + 1}`));

  it.each([
    [twelve, "", "1", { digits: "1", complete: false }],
    [twelve, "", "2", { digits: "2", complete: true }],
    [twelve, "1", "2", { digits: "12", complete: true }],
    [twelve, "1", "5", { digits: "15", complete: true }],
    [numbered, "", "1", { digits: "1", complete: false }],
    [numbered, "", "5", { digits: "5", complete: true }],
    [numbered, "1", "0", { digits: "10", complete: true }],
    [numbered, "", "0", { digits: "0", complete: true }],
    [twelve, "00000", "1", { digits: "000001", complete: true }],
  ])("typing after %#", (channels, digits, digit, entry) => {
    expect(enterDigit(digits, digit, channels)).toEqual(entry);
  });

  it("finds a channel by its number, and nothing for an unknown one", () => {
    expect(channelByNumber(numbered, 10)?.id).toBe("ten");
    expect(channelByNumber(numbered, 5)?.id).toBe("five");
    expect(channelByNumber(numbered, 0)?.id).toBe("zero");
    expect(channelByNumber(twelve, 12)?.id).toBe("c12");
    expect(channelByNumber(twelve, Number.parseInt("007", 10))?.id).toBe("c7");
    expect(channelByNumber(twelve, 13)).toBeNull();
  });
});
