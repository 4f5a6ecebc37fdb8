// AES-256-CBC in the OpenSSL passphrase format ("Salted__" + 8-byte salt +
// ciphertext, Base64), as `openssl enc -aes-256-cbc -md md5` writes it. The
// cipher runs in the web view's native WebCrypto so that large lists do not
// hold up the interface; only the key derivation (EVP_BytesToKey, MD5, one
// round) is done here.
import { concatBytes, reslice, splitHead, totalLength } from "../byte-slices";
import { decodeUtf8, encodeUtf8Into } from "../utf8-slices";
import { base64Pieces, bytesFromBase64Pieces } from "../base64";
import { md5 } from "./md5";

const MAGIC = new TextEncoder().encode("Salted__");
/** Why a text in the salted format could not be read. */
export const UNREADABLE = "wrong passphrase or damaged text";
const SALT_LENGTH = 8;

function concat(...parts: Uint8Array[]): Uint8Array {
  const out = new Uint8Array(parts.reduce((sum, part) => sum + part.length, 0));
  let offset = 0;
  for (const part of parts) {
    out.set(part, offset);
    offset += part.length;
  }
  return out;
}

/** EVP_BytesToKey with MD5 and one round: 32 key bytes then 16 IV bytes. */
export function deriveKeyAndIv(passphrase: string, salt: Uint8Array): { key: Uint8Array; iv: Uint8Array } {
  const secret = concat(new TextEncoder().encode(passphrase), salt);
  let derived: Uint8Array = new Uint8Array(0);
  let block: Uint8Array = new Uint8Array(0);
  while (derived.length < 48) {
    block = md5(concat(block, secret));
    derived = concat(derived, block);
  }
  return { key: derived.slice(0, 32), iv: derived.slice(32, 48) };
}

async function importKey(key: Uint8Array): Promise<CryptoKey> {
  // Deciphering in slices enciphers one block per slice as well (see below).
  return crypto.subtle.importKey("raw", key as BufferSource, "AES-CBC", false, ["encrypt", "decrypt"]);
}

const BLOCK = 16;
/** WebCrypto copies its input and output on the calling thread: whole rows go in slices (a multiple of the block). */
const CIPHER_BYTES_PER_SLICE = 2 << 20;

const aesCbc = (iv: Uint8Array) => ({ name: "AES-CBC", iv: iv as BufferSource });

/** Runs `each` over the slices of `parts`, telling it which slice is the last. */
async function eachSlice(
  parts: readonly Uint8Array[],
  size: number,
  each: (slice: Uint8Array, last: boolean) => Promise<void>,
): Promise<void> {
  let pending: Uint8Array | null = null;
  for (const slice of reslice(parts, size)) {
    if (pending) await each(pending, false);
    pending = slice;
  }
  await each(pending ?? new Uint8Array(0), true);
}

/**
 * CBC over the slices equals CBC over the whole: each slice starts from the
 * previous slice's last ciphertext block. WebCrypto pads every call, so all
 * but the last slice drop their trailing padding block.
 */
export async function encipherCbc(
  key: CryptoKey,
  iv: Uint8Array,
  plain: readonly Uint8Array[],
  sliceBytes = CIPHER_BYTES_PER_SLICE,
): Promise<Uint8Array[]> {
  const parts: Uint8Array[] = [];
  let chain = iv;
  await eachSlice(plain, sliceBytes, async (slice, last) => {
    const sealed = new Uint8Array(await crypto.subtle.encrypt(aesCbc(chain), key, slice as BufferSource));
    if (last) {
      parts.push(sealed);
      return;
    }
    parts.push(sealed.subarray(0, slice.length));
    chain = sealed.slice(slice.length - BLOCK, slice.length);
  });
  return parts;
}

/**
 * The inverse of encipherCbc. A slice other than the last carries no
 * padding, so it gets one more block: the encipherment of an empty text
 * chained from the slice's last block, which deciphers to a whole padding
 * block and leaves exactly the slice's plain text.
 */
export async function decipherCbc(
  key: CryptoKey,
  iv: Uint8Array,
  sealed: readonly Uint8Array[],
  sliceBytes = CIPHER_BYTES_PER_SLICE,
): Promise<Uint8Array[]> {
  const parts: Uint8Array[] = [];
  let chain = iv;
  await eachSlice(sealed, sliceBytes, async (slice, last) => {
    if (last) {
      parts.push(new Uint8Array(await crypto.subtle.decrypt(aesCbc(chain), key, slice as BufferSource)));
      return;
    }
    const lastBlock = slice.slice(slice.length - BLOCK);
    const padding = new Uint8Array(await crypto.subtle.encrypt(aesCbc(lastBlock), key, new Uint8Array(0)));
    const padded = new Uint8Array(slice.length + BLOCK);
    padded.set(slice);
    padded.set(padding, slice.length);
    parts.push(new Uint8Array(await crypto.subtle.decrypt(aesCbc(chain), key, padded)));
    chain = lastBlock;
  });
  return parts;
}

/** Enciphers the bytes given in parts; the joined pieces are the Base64 text. */
export async function encryptParts(plain: readonly Uint8Array[], passphrase: string): Promise<string[]> {
  const salt = crypto.getRandomValues(new Uint8Array(SALT_LENGTH));
  const { key, iv } = deriveKeyAndIv(passphrase, salt);
  const sealed = await encipherCbc(await importKey(key), iv, plain);
  return base64Pieces([MAGIC, salt, ...sealed]);
}

/**
 * The inverse of encryptParts; the text may come in pieces. Throws when it
 * is not in the salted format or the passphrase is wrong.
 */
export async function decryptPieces(encoded: readonly string[], passphrase: string): Promise<Uint8Array[]> {
  const { head, rest } = splitHead(await bytesFromBase64Pieces(encoded), 16);
  if (head.length < 16 || totalLength(rest) < 16 || !MAGIC.every((byte, i) => head[i] === byte)) {
    throw new Error("not in the salted format");
  }
  const { key, iv } = deriveKeyAndIv(passphrase, head.subarray(8, 16));
  try {
    return await decipherCbc(await importKey(key), iv, rest);
  } catch {
    throw new Error(UNREADABLE);
  }
}

export async function encryptBytes(plain: Uint8Array, passphrase: string): Promise<string> {
  return (await encryptParts([plain], passphrase)).join("");
}

/** Throws when the text is not in the salted format or the passphrase is wrong. */
export async function decryptBytes(encoded: string, passphrase: string): Promise<Uint8Array> {
  return concatBytes(await decryptPieces([encoded], passphrase));
}

export async function encryptText(text: string, passphrase: string): Promise<string> {
  const parts: Uint8Array[] = [];
  await encodeUtf8Into(text, parts);
  return (await encryptParts(parts, passphrase)).join("");
}

/**
 * A wrong passphrase passes the padding check about once in 256 tries, and
 * what comes out is noise: text that is not UTF-8 fails as the cipher does.
 */
export async function decryptText(encoded: string, passphrase: string): Promise<string> {
  const plain = await decryptPieces([encoded], passphrase);
  try {
    return await decodeUtf8(plain);
  } catch {
    throw new Error(UNREADABLE);
  }
}
