// Lists in cache rows: JSON arrays, enciphered. Large lists go through every
// step (JSON, UTF-8, cipher, Base64) in slices with a yield between them and
// are never held as one large text or byte array, so that no single step
// holds the interface for long.
import { decryptPieces, encryptParts } from "../../lib/crypto/openssl-aes";
import { decodeUtf8Pieces, encodeUtf8Into } from "../../lib/utf8-slices";
import { yieldToInterface } from "../../lib/yield-to-interface";

const ITEMS_PER_SLICE = 2_000;
const CHARS_PER_SLICE = 1 << 19;

const NOT_A_LIST = "cached value is not a list";

export async function stringifyList(list: readonly unknown[]): Promise<string> {
  if (list.length <= ITEMS_PER_SLICE) return JSON.stringify(list);
  const parts: string[] = [];
  for (let start = 0; start < list.length; start += ITEMS_PER_SLICE) {
    parts.push(JSON.stringify(list.slice(start, start + ITEMS_PER_SLICE)).slice(1, -1));
    await yieldToInterface();
  }
  return `[${parts.join(",")}]`;
}

const encoder = new TextEncoder();

/** The UTF-8 of stringifyList's text, in parts, made slice by slice. */
export async function listToUtf8Parts(list: readonly unknown[]): Promise<Uint8Array[]> {
  if (list.length <= ITEMS_PER_SLICE) return [encoder.encode(JSON.stringify(list))];
  const parts: Uint8Array[] = [encoder.encode("[")];
  for (let start = 0; start < list.length; start += ITEMS_PER_SLICE) {
    if (start > 0) parts.push(encoder.encode(","));
    await encodeUtf8Into(JSON.stringify(list.slice(start, start + ITEMS_PER_SLICE)).slice(1, -1), parts);
    await yieldToInterface();
  }
  parts.push(encoder.encode("]"));
  return parts;
}

const isBlank = (c: number) => c === 32 || c === 9 || c === 10 || c === 13;

/**
 * Parses a JSON array given as pieces of text (cut anywhere), a slice of
 * items at a time: the text is scanned for the commas between top-level
 * items, and each run of whole items is parsed on its own.
 */
export async function parseListPieces<T>(pieces: readonly string[]): Promise<T[]> {
  const out: T[] = [];
  let depth = 0; // 1 inside the list
  let inString = false;
  let escaped = false;
  let closed = false;
  let pending = ""; // the items not parsed yet (after the last cut)
  let cutBefore = false;
  const flush = (text: string, atEnd: boolean) => {
    // Only "[]" may have nothing between its brackets; "[1,]" and "[,1]" are not JSON.
    if (atEnd && !cutBefore && !text.trim()) return;
    for (const item of JSON.parse(`[${text}]`) as T[]) out.push(item);
    if (!text.trim()) throw new SyntaxError("missing item in JSON list");
  };
  for (const piece of pieces) {
    for (let from = 0; from < piece.length; from += CHARS_PER_SLICE) {
      const slice = piece.slice(from, from + CHARS_PER_SLICE);
      let start = 0; // where this slice's share of pending text begins
      let cut = -1;
      for (let i = 0; i < slice.length; i++) {
        const c = slice.charCodeAt(i);
        if (closed) {
          if (!isBlank(c)) throw new Error(NOT_A_LIST);
        } else if (depth === 0) {
          if (c === 91 /* [ */) {
            depth = 1;
            start = i + 1;
          } else if (!isBlank(c)) throw new Error(NOT_A_LIST);
        } else if (inString) {
          if (escaped) escaped = false;
          else if (c === 92 /* \ */) escaped = true;
          else if (c === 34 /* " */) inString = false;
        } else if (c === 34) inString = true;
        else if (c === 91 || c === 123 /* { */) depth++;
        else if (c === 125 /* } */) depth--;
        else if (c === 93 /* ] */) {
          if (--depth === 0) {
            flush(pending + slice.slice(start, i), true);
            pending = "";
            closed = true;
          }
        } else if (c === 44 /* , */ && depth === 1) cut = i;
      }
      if (!closed && depth > 0) {
        if (cut >= 0) {
          flush(pending + slice.slice(start, cut), false);
          pending = slice.slice(cut + 1);
          cutBefore = true;
        } else pending += slice.slice(start);
      }
      await yieldToInterface();
    }
  }
  if (!closed) throw new Error(NOT_A_LIST);
  return out;
}

export async function parseList<T>(json: string): Promise<T[]> {
  if (json.length <= CHARS_PER_SLICE) {
    const value = JSON.parse(json) as unknown;
    if (!Array.isArray(value)) throw new Error(NOT_A_LIST);
    return value as T[];
  }
  return parseListPieces<T>([json]);
}

/** The enciphered list as pieces of its Base64 text (joined, the row's text). */
export async function encipherListPieces(list: readonly unknown[], passphrase: string): Promise<string[]> {
  return encryptParts(await listToUtf8Parts(list), passphrase);
}

export async function encipherList(list: readonly unknown[], passphrase: string): Promise<string> {
  return (await encipherListPieces(list, passphrase)).join("");
}

/** `encoded` may come in pieces (as read from a streamed answer). */
export async function decipherList<T>(encoded: string | readonly string[], passphrase: string): Promise<T[]> {
  const pieces = typeof encoded === "string" ? [encoded] : encoded;
  const text = await decodeUtf8Pieces(await decryptPieces(pieces, passphrase));
  if (text.length === 1) return parseList<T>(text[0]);
  return parseListPieces<T>(text);
}
