// Base64 of large byte arrays without building one huge argument list.
import { concatBytes } from "../concat-bytes";
import { yieldToInterface } from "../yield-to-interface";

interface Base64Native {
  toBase64?: () => string;
}
interface Base64Ctor {
  fromBase64?: (text: string) => Uint8Array;
}
interface NodeBuffer {
  from(data: ArrayBufferLike | string, offsetOrEncoding?: number | string, length?: number): Uint8Array & {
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
// them. Slice lengths are multiples of 3 bytes and 4 characters, so that no
// slice but the last has padding and the joined text equals the one-step form.
const BYTES_PER_SLICE = 3 << 18;
const CHARS_PER_SLICE = 4 << 18;

export async function bytesToBase64InSlices(bytes: Uint8Array): Promise<string> {
  if (bytes.length <= BYTES_PER_SLICE) return bytesToBase64(bytes);
  const parts: string[] = [];
  for (let start = 0; start < bytes.length; start += BYTES_PER_SLICE) {
    parts.push(bytesToBase64(bytes.subarray(start, start + BYTES_PER_SLICE)));
    await yieldToInterface();
  }
  return parts.join("");
}

async function withoutWhitespace(text: string): Promise<string> {
  let found = false;
  for (let start = 0; start < text.length && !found; start += CHARS_PER_SLICE) {
    found = /\s/.test(text.slice(start, start + CHARS_PER_SLICE));
    await yieldToInterface();
  }
  if (!found) return text;
  const parts: string[] = [];
  for (let start = 0; start < text.length; start += CHARS_PER_SLICE) {
    parts.push(text.slice(start, start + CHARS_PER_SLICE).replace(/\s/g, ""));
    await yieldToInterface();
  }
  return parts.join("");
}

/** Decodes Base64 (line breaks allowed) like base64ToBytes, slice by slice. */
export async function base64ToBytesInSlices(text: string): Promise<Uint8Array> {
  if (text.length <= CHARS_PER_SLICE) return base64ToBytes(text);
  const clean = await withoutWhitespace(text);
  const parts: Uint8Array[] = [];
  for (let start = 0; start < clean.length; start += CHARS_PER_SLICE) {
    parts.push(base64ToBytes(clean.slice(start, start + CHARS_PER_SLICE)));
    await yieldToInterface();
  }
  return concatBytes(parts);
}
