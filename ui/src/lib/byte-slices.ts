// Large data (whole cache rows, tens of megabytes) is kept as a list of byte
// arrays of about a megabyte and never copied into one: a large fresh
// allocation, touched in one step, holds the interface for a long time.
import { yieldToInterface } from "./yield-to-interface";

/**
 * Re-cuts `parts` into arrays of exactly `size` bytes, the last one shorter
 * when the total is not a multiple. Arrays that already line up are passed
 * on without copying.
 */
export function* reslice(parts: Iterable<Uint8Array>, size: number): Generator<Uint8Array> {
  let buffer: Uint8Array | null = null;
  let filled = 0;
  for (const part of parts) {
    let offset = 0;
    while (offset < part.length) {
      if (filled === 0 && part.length - offset >= size) {
        yield part.subarray(offset, offset + size);
        offset += size;
        continue;
      }
      buffer ??= new Uint8Array(size);
      const n = Math.min(size - filled, part.length - offset);
      buffer.set(part.subarray(offset, offset + n), filled);
      filled += n;
      offset += n;
      if (filled === size) {
        yield buffer;
        buffer = null;
        filled = 0;
      }
    }
  }
  if (buffer && filled > 0) yield buffer.subarray(0, filled);
}

export const totalLength = (parts: readonly Uint8Array[]) => parts.reduce((sum, part) => sum + part.length, 0);

/** The first `count` bytes of `parts` and the parts after them. */
export function splitHead(parts: readonly Uint8Array[], count: number): { head: Uint8Array; rest: Uint8Array[] } {
  const head = new Uint8Array(Math.min(count, totalLength(parts)));
  let filled = 0;
  const rest: Uint8Array[] = [];
  for (const part of parts) {
    const n = Math.min(head.length - filled, part.length);
    head.set(part.subarray(0, n), filled);
    filled += n;
    if (n < part.length) rest.push(part.subarray(n));
  }
  return { head, rest };
}

/** One array from many (for small data, or where one array is required), yielding between megabytes. */
export async function concatBytes(parts: readonly Uint8Array[]): Promise<Uint8Array> {
  if (parts.length === 1) return parts[0];
  const out = new Uint8Array(totalLength(parts));
  let offset = 0;
  for (const part of parts) {
    out.set(part, offset);
    offset += part.length;
    if (part.length >= 1 << 20) await yieldToInterface();
  }
  return out;
}
