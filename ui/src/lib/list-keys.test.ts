import { describe, expect, it } from "vitest";
import { listKeyTarget, radioKeyTarget } from "./list-keys";

describe("list keys", () => {
  it.each([
    ["ArrowDown", 2, 5, 3],
    ["ArrowDown", 4, 5, 4],
    ["ArrowDown", -1, 5, 0],
    ["ArrowUp", 2, 5, 1],
    ["ArrowUp", 0, 5, 0],
    ["ArrowUp", -1, 5, 0],
    ["Home", 3, 5, 0],
    ["End", 0, 5, 4],
    // The list shrank under the active item (a search narrowed it).
    ["ArrowUp", 9, 5, 3],
    ["ArrowDown", 9, 5, 4],
    ["ArrowDown", 0, 0, null],
    ["PageDown", 0, 5, null],
    ["a", 0, 5, null],
  ])("%s from %i of %i goes to %s", (key, at, count, target) => {
    expect(listKeyTarget(key, at, count)).toBe(target);
  });

  it.each([
    ["ArrowRight", 0, 3, 1],
    ["ArrowDown", 2, 3, 0],
    ["ArrowLeft", 0, 3, 2],
    ["ArrowUp", 1, 3, 0],
    ["Home", 2, 3, 0],
    ["End", 0, 3, 2],
    [" ", 0, 3, null],
    ["ArrowRight", 0, 0, null],
  ])("in a radio group, %s from %i of %i checks %s", (key, at, count, target) => {
    expect(radioKeyTarget(key, at, count)).toBe(target);
  });
});
