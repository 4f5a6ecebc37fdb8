import { describe, expect, it } from "vitest";
import { listToUtf8Parts, parseList, parseListPieces, stringifyList } from "./list-codec";

describe("list codec", () => {
  it("turns large lists into the same JSON text and back, slice by slice", async () => {
    const big = Array.from({ length: 30_000 }, (_, i) => ({
      name: `Channel ${i}, with "quotes" and [brackets] {braces}`,
      stream_id: i,
      nested: { list: [i, `x,${i}`], text: '\\"]},' },
      missing: undefined,
    }));
    const json = await stringifyList(big);
    expect(json).toBe(JSON.stringify(big));
    expect(json.length).toBeGreaterThan(3_000_000);
    expect(await parseList(json)).toEqual(JSON.parse(json));
  });

  it("refuses text that is not a list", async () => {
    await expect(parseList('{"a":1}')).rejects.toThrow("cached value is not a list");
    await expect(parseList(`{"a":"${"x".repeat(1_100_000)}"}`)).rejects.toThrow("cached value is not a list");
  });

  it("writes the UTF-8 of the one-step JSON text", async () => {
    const list = Array.from({ length: 5_000 }, (_, i) => ({ name: `Canal ${i} 📺 “ü”`, id: i }));
    const parts = await listToUtf8Parts(list);
    expect(parts.length).toBeGreaterThan(1);
    expect(Buffer.concat(parts).toString("utf8")).toBe(JSON.stringify(list));
  });

  it("parses a list given in pieces cut anywhere, also inside strings and escapes", async () => {
    const list = [
      { name: 'a "quoted", [bracketed] {braced} name', back: "\\", tab: "\t", nested: [[1, [2]], { x: "]" }] },
      "plain, text",
      12.5,
      null,
      ["x,y", "📺"],
      {},
    ];
    const json = JSON.stringify(list);
    for (let at = 0; at <= json.length; at++) {
      for (const size of [1, 3]) {
        expect(
          await parseListPieces([
            json.slice(0, at),
            ...(json.slice(at).match(new RegExp(`[^]{1,${size}}`, "gu")) ?? []),
          ]),
        ).toEqual(list);
      }
    }
    expect(await parseListPieces([" [", "]  "])).toEqual([]);
  });

  it.each([
    ["[1,]", SyntaxError],
    ["[,1]", SyntaxError],
    ["[1,,2]", SyntaxError],
    ["{}", "cached value is not a list"],
    ["[1] x", "cached value is not a list"],
    ["[1,2", "cached value is not a list"],
    ["", "cached value is not a list"],
    ['["a]', "cached value is not a list"],
  ])("refuses %s", async (text, reason) => {
    await expect(parseListPieces([text.slice(0, 2), text.slice(2)])).rejects.toThrow(reason);
  });
});
