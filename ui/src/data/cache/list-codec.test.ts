import { describe, expect, it } from "vitest";
import { parseList, stringifyList } from "./list-codec";

describe("list codec", () => {
  it("turns large lists into the same JSON text and back, slice by slice", async () => {
    const big = Array.from({ length: 30_000 }, (_, i) => ({
      name: `Channel ${i}, with "quotes" and [brackets] {braces}`,
      stream_id: i,
      nested: { list: [i, `x,${i}`], text: "\\\"]}," },
      missing: undefined,
    }));
    const json = await stringifyList(big);
    expect(json).toBe(JSON.stringify(big));
    expect(json.length).toBeGreaterThan(2_000_000);
    expect(await parseList(json)).toEqual(JSON.parse(json));
  });

  it("refuses text that is not a list", async () => {
    await expect(parseList('{"a":1}')).rejects.toThrow("cached value is not a list");
    await expect(parseList(`{"a":"${"x".repeat(2_100_000)}"}`)).rejects.toThrow("cached value is not a list");
  });
});
