import { describe, expect, it } from "vitest";
import { autoLockIds, isValidPin, newPinProblem } from "./parental-rules";

describe("PIN entries", () => {
  it.each([
    ["1234", "1234", null],
    ["0000", "0000", null],
    ["abcd", "abcd", "PIN must be 4 digits"],
    ["123", "123", "PIN must be 4 digits"],
    ["+123", "+123", "PIN must be 4 digits"],
    ["1e3", "1e3", "PIN must be 4 digits"],
    ["-123", "-123", "PIN must be 4 digits"],
    [" 123", " 123", "PIN must be 4 digits"],
    ["12345", "12345", "PIN must be 4 digits"],
    ["١٢٣٤", "١٢٣٤", "PIN must be 4 digits"], // digits of another script
    ["1234", "4321", "PINs do not match"],
    ["1234", "", "PINs do not match"],
  ])("%j confirmed by %j -> %s", (pin, confirmation, problem) => {
    expect(newPinProblem(pin, confirmation)).toBe(problem);
    expect(isValidPin(pin)).toBe(problem !== "PIN must be 4 digits");
  });
});

describe("auto-lock", () => {
  it("picks unlocked categories whose name holds an adult keyword, in any case", () => {
    const categories = [
      { id: "1", name: "XXX Premium" },
      { id: "2", name: "News" },
      { id: "3", name: "Adult Movies" },
      { id: "4", name: "18+ Night" },
      { id: "5", name: "Essex TV" }, // holds "sex": a keyword match, as the rule says
      { id: "6", name: "Erotic" },
      { id: "7", name: "Uncensored" },
      { id: "8", name: "Kids" },
    ];
    expect(autoLockIds(categories, ["3"])).toEqual(["1", "4", "5", "6", "7"]);
  });
});
