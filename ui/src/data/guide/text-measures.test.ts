import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { describe, expect, it } from "vitest";
import { editDistance, nameKey, phoneticCode } from "./text-measures";

// The table the core's tests read too (tests/fixtures at the repository root).
const shared = JSON.parse(
  readFileSync(resolve(process.cwd(), "../tests/fixtures/guide-text-measures.json"), "utf8"),
) as {
  nameKey: [string, string][];
  phonetic: [string, string][];
  editDistance: [string, string, number][];
};

describe("guide text measures (shared table)", () => {
  it.each(shared.nameKey)("name key of %j is %j", (text, key) => expect(nameKey(text)).toBe(key));
  it.each(shared.phonetic)("phonetic code of %j is %j", (text, code) => expect(phoneticCode(text)).toBe(code));
  it.each(shared.editDistance)("edit distance of %j and %j is %i", (a, b, d) => {
    expect(editDistance(a, b)).toBe(d);
    expect(editDistance(b, a)).toBe(d);
  });
});
