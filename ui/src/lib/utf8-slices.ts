// UTF-8 of large texts in slices with a yield between them: one encode or
// decode of a whole cache row (tens of megabytes) would hold the interface.
import { concatBytes } from "./byte-slices";
import { yieldToInterface } from "./yield-to-interface";

const CHARS_PER_SLICE = 1 << 20;
const BYTES_PER_SLICE = 1 << 20;

const encoder = new TextEncoder();

const isHighSurrogate = (code: number) => code >= 0xd800 && code <= 0xdbff;

/** Appends the UTF-8 of `text` to `parts`, slice by slice; a surrogate pair is never cut. */
export async function encodeUtf8Into(text: string, parts: Uint8Array[], sliceChars = CHARS_PER_SLICE): Promise<void> {
  if (text.length <= sliceChars) {
    parts.push(encoder.encode(text));
    return;
  }
  for (let start = 0; start < text.length;) {
    let end = Math.min(start + sliceChars, text.length);
    if (end < text.length && isHighSurrogate(text.charCodeAt(end - 1))) end += end - start > 1 ? -1 : 1;
    parts.push(encoder.encode(text.slice(start, end)));
    start = end;
    await yieldToInterface();
  }
}

/** The UTF-8 bytes of `text`, the same as TextEncoder gives. */
export async function encodeUtf8(text: string, sliceChars = CHARS_PER_SLICE): Promise<Uint8Array> {
  const parts: Uint8Array[] = [];
  await encodeUtf8Into(text, parts, sliceChars);
  return concatBytes(parts);
}

/**
 * Decodes UTF-8 given in parts into pieces of text, slice by slice; throws
 * on bytes that are not UTF-8, as a fatal TextDecoder does. A character cut
 * between two parts or slices is completed by the next one.
 */
export async function decodeUtf8Pieces(parts: readonly Uint8Array[], sliceBytes = BYTES_PER_SLICE): Promise<string[]> {
  const decoder = new TextDecoder("utf-8", { fatal: true });
  if (parts.length === 1 && parts[0].length <= sliceBytes) return [decoder.decode(parts[0])];
  const pieces: string[] = [];
  for (const part of parts) {
    for (let start = 0; start < part.length; start += sliceBytes) {
      pieces.push(decoder.decode(part.subarray(start, start + sliceBytes), { stream: true }));
      await yieldToInterface();
    }
  }
  pieces.push(decoder.decode());
  return pieces;
}

export async function decodeUtf8(
  bytes: Uint8Array | readonly Uint8Array[],
  sliceBytes = BYTES_PER_SLICE,
): Promise<string> {
  return (await decodeUtf8Pieces(bytes instanceof Uint8Array ? [bytes] : bytes, sliceBytes)).join("");
}
