// Base64 of large byte arrays without building one huge argument list.
import { reslice } from "./byte-slices";
import { yieldToInterface } from "./yield-to-interface";

interface Base64Native {
  toBase64?: () => string;
}
interface Base64Ctor {
  fromBase64?: (text: string) => Uint8Array;
}
interface NodeBuffer {
  from(
    data: ArrayBufferLike | string,
    offsetOrEncoding?: number | string,
    length?: number,
  ): Uint8Array & {
    toString(encoding: string): string;
  };
}

// The web view has native Base64 on Uint8Array; Node (benchmarks, tests) has Buffer.
const nodeBuffer = (globalThis as { Buffer?: NodeBuffer }).Buffer;

const CHUNK = 0x8000;

export function bytesToBase64(bytes: Uint8Array): string {
  const native = (bytes as Uint8Array & Base64Native).toBase64;
  if (typeof native === "function") return native.call(bytes);
  if (nodeBuffer) return nodeBuffer.from(bytes.buffer, bytes.byteOffset, bytes.byteLength).toString("base64");
  const parts: string[] = [];
  for (let i = 0; i < bytes.length; i += CHUNK) {
    parts.push(String.fromCharCode.apply(null, bytes.subarray(i, i + CHUNK) as unknown as number[]));
  }
  return btoa(parts.join(""));
}

/** Decodes Base64 (line breaks allowed); throws on text that is not Base64. */
export function base64ToBytes(text: string): Uint8Array {
  const clean = /\s/.test(text) ? text.replace(/\s/g, "") : text;
  const native = (Uint8Array as unknown as Base64Ctor).fromBase64;
  if (typeof native === "function") return native(clean);
  // Buffer skips what is not Base64; the format check of the caller refuses the result.
  if (nodeBuffer) return nodeBuffer.from(clean, "base64");
  const binary = atob(clean);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

// Whole cache rows are tens of megabytes: in slices with a yield between
// them. Slices are whole groups (3 bytes, 4 characters), so that no slice but
// the last has padding and the joined pieces equal the one-step form.
const BYTES_PER_SLICE = 3 << 18;
const CHARS_PER_SLICE = 4 << 18;

/** Base64 of the bytes in `parts`, as pieces whose joined text is the Base64 of the whole. */
export async function base64Pieces(parts: readonly Uint8Array[], sliceBytes = BYTES_PER_SLICE): Promise<string[]> {
  const pieces: string[] = [];
  for (const slice of reslice(parts, sliceBytes - (sliceBytes % 3))) {
    pieces.push(bytesToBase64(slice));
    await yieldToInterface();
  }
  return pieces;
}

/**
 * Decodes Base64 (line breaks allowed) like base64ToBytes, slice by slice,
 * into parts. The text may come in pieces of any length (as read from a
 * streamed answer).
 */
export async function bytesFromBase64Pieces(
  pieces: readonly string[],
  sliceChars = CHARS_PER_SLICE,
): Promise<Uint8Array[]> {
  if (pieces.length === 1 && pieces[0].length <= sliceChars) return [base64ToBytes(pieces[0])];
  const parts: Uint8Array[] = [];
  let carry = "";
  for (const piece of pieces) {
    for (let start = 0; start < piece.length; start += sliceChars) {
      let chunk = carry + piece.slice(start, start + sliceChars);
      if (/\s/.test(chunk)) chunk = chunk.replace(/\s/g, "");
      const whole = chunk.length - (chunk.length % 4);
      carry = chunk.slice(whole);
      if (whole > 0) parts.push(base64ToBytes(chunk.slice(0, whole)));
      await yieldToInterface();
    }
  }
  if (carry) parts.push(base64ToBytes(carry));
  return parts;
}
