// One byte array from many, for large rows: the copy yields now and then so
// that tens of megabytes do not go in one step.
import { yieldToInterface } from "./yield-to-interface";

const BYTES_PER_YIELD = 8 << 20;

/** Joins byte arrays into one, yielding between large copies. */
export async function concatBytes(parts: readonly Uint8Array[]): Promise<Uint8Array> {
  if (parts.length === 1) return parts[0];
  const out = new Uint8Array(parts.reduce((sum, part) => sum + part.length, 0));
  let offset = 0;
  let sinceYield = 0;
  for (const part of parts) {
    out.set(part, offset);
    offset += part.length;
    sinceYield += part.length;
    if (sinceYield >= BYTES_PER_YIELD) {
      sinceYield = 0;
      await yieldToInterface();
    }
  }
  return out;
}
