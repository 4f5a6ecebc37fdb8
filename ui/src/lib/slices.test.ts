import { describe, expect, it } from "vitest";
import { reslice } from "./byte-slices";
import { base64Pieces, bytesFromBase64Pieces } from "./base64";
import { decodeUtf8Pieces, encodeUtf8 } from "./utf8-slices";

const bytes = (n: number) => Uint8Array.from({ length: n }, (_, i) => (i * 151 + 7) & 0xff);
const base64 = (data: Uint8Array) => Buffer.from(data).toString("base64");
const join = (parts: Uint8Array[]) => parts.flatMap((part) => Array.from(part));

/** The data cut into parts at the given lengths (the rest in the last part). */
function cut<T extends { slice(a: number, b?: number): T; length: number }>(data: T, lengths: number[]): T[] {
  const parts: T[] = [];
  let at = 0;
  for (const length of lengths) {
    parts.push(data.slice(at, at + length));
    at += length;
  }
  parts.push(data.slice(at));
  return parts;
}

describe("byte slices", () => {
  it("re-cuts parts into equal slices whatever the parts' lengths", () => {
    const data = bytes(50);
    for (const size of [1, 7, 16, 50, 64]) {
      const slices = [...reslice(cut(data, [3, 0, 20, 1]), size)];
      expect(join(slices)).toEqual(Array.from(data));
      expect(slices.slice(0, -1).every((slice) => slice.length === size)).toBe(true);
    }
  });
});

describe("Base64 in slices", () => {
  it.each([0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 100])(
    "%i bytes: the same text as in one step, and back",
    async (n) => {
      const data = bytes(n);
      for (const sliceBytes of [3, 6, 7, 9]) {
        const pieces = await base64Pieces(cut(data, [1, 4]), sliceBytes);
        expect(pieces.join("")).toBe(base64(data));
        expect(pieces.slice(0, -1).every((piece) => !piece.includes("="))).toBe(true);
      }
      const text = base64(data);
      for (const sliceChars of [4, 8, 12]) {
        // Pieces cut anywhere, as a streamed answer arrives.
        expect(join(await bytesFromBase64Pieces(cut(text, [1, 2, 5, 3]), sliceChars))).toEqual(Array.from(data));
      }
    },
  );

  it("takes line breaks anywhere, also across pieces", async () => {
    const data = bytes(200);
    const wrapped = base64(data).replace(/.{1,64}/g, "$&\n");
    expect(join(await bytesFromBase64Pieces(cut(wrapped, [63, 2, 70]), 8))).toEqual(Array.from(data));
  });
});

describe("UTF-8 in slices", () => {
  // Two-, three- and four-byte characters (a surrogate pair) at every offset.
  const text = "aÑ€📺b".repeat(40);

  it("encodes like TextEncoder without cutting a surrogate pair", async () => {
    for (const sliceChars of [1, 2, 3, 4, 5, 7]) {
      expect(Array.from(await encodeUtf8(text, sliceChars))).toEqual(Array.from(new TextEncoder().encode(text)));
    }
  });

  it("decodes characters split between parts and slices", async () => {
    const encoded = new TextEncoder().encode(text);
    for (const sliceBytes of [1, 2, 3, 5]) {
      const pieces = await decodeUtf8Pieces(cut(encoded, [1, 2, 3, 4, 5, 6, 7]), sliceBytes);
      expect(pieces.join("")).toBe(text);
    }
  });

  it("refuses bytes that are not UTF-8, also a sequence cut short at the end", async () => {
    const broken = Uint8Array.from([0x61, 0xe2, 0x82, 0x61]);
    await expect(decodeUtf8Pieces([broken.slice(0, 2), broken.slice(2)], 1)).rejects.toThrow(TypeError);
    await expect(decodeUtf8Pieces([Uint8Array.from([0x61, 0xf0, 0x9f])], 1)).rejects.toThrow(TypeError);
  });
});
