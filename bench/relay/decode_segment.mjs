// The interface's half of a 4 MiB segment: a raw body becomes a Uint8Array
// at once; a JSON array of numbers must be parsed and copied.
//   node decode_segment.mjs <raw file> <json file>
import { readFileSync } from "node:fs";

const raw = readFileSync(process.argv[2]);
const json = readFileSync(process.argv[3], "utf8");
for (let round = 1; round <= 3; round++) {
  let start = performance.now();
  const fromRaw = new Uint8Array(raw.buffer.slice(raw.byteOffset, raw.byteOffset + raw.length));
  const rawMs = performance.now() - start;
  start = performance.now();
  const fromJson = Uint8Array.from(JSON.parse(json));
  const jsonMs = performance.now() - start;
  if (fromRaw.length !== fromJson.length) throw new Error("length mismatch");
  console.log(`  interface decoding round ${round}: raw ${rawMs.toFixed(1)} ms vs JSON array ${jsonMs.toFixed(1)} ms (${fromJson.length} bytes)`);
}
