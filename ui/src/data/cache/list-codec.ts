// Lists in cache rows: JSON arrays, enciphered. Large lists are turned into
// and out of JSON in slices with a yield between them, so that no single
// step holds the interface for long.
import { decryptText, encryptText } from "../crypto/openssl-aes";
import { yieldToInterface } from "../yield-to-interface";

const ITEMS_PER_SLICE = 5_000;
const CHARS_PER_SLICE = 2_000_000;

export async function stringifyList(list: readonly unknown[]): Promise<string> {
  if (list.length <= ITEMS_PER_SLICE) return JSON.stringify(list);
  const parts: string[] = [];
  for (let start = 0; start < list.length; start += ITEMS_PER_SLICE) {
    parts.push(JSON.stringify(list.slice(start, start + ITEMS_PER_SLICE)).slice(1, -1));
    await yieldToInterface();
  }
  return `[${parts.join(",")}]`;
}

/**
 * Offsets of the commas that separate the top-level items of a JSON array,
 * roughly every `every` characters.
 */
function topLevelCuts(json: string, from: number, every: number): number[] {
  const cuts: number[] = [];
  let depth = 0;
  let inString = false;
  let next = from + every;
  for (let i = from; i < json.length; i++) {
    const c = json.charCodeAt(i);
    if (inString) {
      if (c === 92 /* \ */) i++;
      else if (c === 34 /* " */) inString = false;
    } else if (c === 34) inString = true;
    else if (c === 91 /* [ */ || c === 123 /* { */) depth++;
    else if (c === 93 /* ] */ || c === 125 /* } */) depth--;
    else if (c === 44 /* , */ && depth === 1 && i >= next) {
      cuts.push(i);
      next = i + every;
    }
  }
  return cuts;
}

export async function parseList<T>(json: string): Promise<T[]> {
  if (json.length <= CHARS_PER_SLICE) {
    const value = JSON.parse(json) as unknown;
    if (!Array.isArray(value)) throw new Error("cached value is not a list");
    return value as T[];
  }
  const open = json.indexOf("[");
  const close = json.lastIndexOf("]");
  if (open < 0 || close < open || json.slice(0, open).trim() || json.slice(close + 1).trim()) {
    throw new Error("cached value is not a list");
  }
  const cuts = topLevelCuts(json, open, CHARS_PER_SLICE);
  await yieldToInterface();
  const out: T[] = [];
  let start = open + 1;
  for (const end of [...cuts, close]) {
    const items = JSON.parse(`[${json.slice(start, end)}]`) as T[];
    for (const item of items) out.push(item);
    start = end + 1;
    await yieldToInterface();
  }
  return out;
}

export async function encipherList(list: readonly unknown[], passphrase: string): Promise<string> {
  return encryptText(await stringifyList(list), passphrase);
}

export async function decipherList<T>(encoded: string, passphrase: string): Promise<T[]> {
  return parseList<T>(await decryptText(encoded, passphrase));
}
