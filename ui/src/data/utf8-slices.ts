// UTF-8 of large texts in slices with a yield between them: one encode or
// decode of a whole cache row (tens of megabytes) would hold the interface.
import { concatBytes } from "./concat-bytes";
import { yieldToInterface } from "./yield-to-interface";

const CHARS_PER_SLICE = 1 << 20;
const BYTES_PER_SLICE = 1 << 20;

const encoder = new TextEncoder();

const isHighSurrogate = (code: number) => code >= 0xd800 && code <= 0xdbff;

/** Appends the UTF-8 of `text` to `parts`, slice by slice; a surrogate pair is never cut. */
export async function encodeUtf8Into(text: string, parts: Uint8Array[]): Promise<void> {
  if (text.length <= CHARS_PER_SLICE) {
    parts.push(encoder.encode(text));
    return;
  }
  for (let start = 0; start < text.length; ) {
    let end = Math.min(start + CHARS_PER_SLICE, text.length);
    if (end < text.length && isHighSurrogate(text.charCodeAt(end - 1))) end--;
    parts.push(encoder.encode(text.slice(start, end)));
    start = end;
    await yieldToInterface();
  }
}

/** The UTF-8 bytes of `text`, the same as TextEncoder gives. */
export async function encodeUtf8(text: string): Promise<Uint8Array> {
  const parts: Uint8Array[] = [];
  await encodeUtf8Into(text, parts);
  return concatBytes(parts);
}

/** Decodes UTF-8 slice by slice; throws on bytes that are not UTF-8, as a fatal TextDecoder does. */
export async function decodeUtf8(bytes: Uint8Array): Promise<string> {
  const decoder = new TextDecoder("utf-8", { fatal: true });
  if (bytes.length <= BYTES_PER_SLICE) return decoder.decode(bytes);
  const parts: string[] = [];
  for (let start = 0; start < bytes.length; start += BYTES_PER_SLICE) {
    const end = Math.min(start + BYTES_PER_SLICE, bytes.length);
    // A character cut at the slice's end is completed by the next slice.
    parts.push(decoder.decode(bytes.subarray(start, end), { stream: end < bytes.length }));
    await yieldToInterface();
  }
  return parts.join("");
}
