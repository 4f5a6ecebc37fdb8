// AES-256-CBC in the OpenSSL passphrase format ("Salted__" + 8-byte salt +
// ciphertext, Base64), as `openssl enc -aes-256-cbc -md md5` writes it. The
// cipher runs in the web view's native WebCrypto so that large lists do not
// hold up the interface; only the key derivation (EVP_BytesToKey, MD5, one
// round) is done here.
import { base64ToBytes, bytesToBase64 } from "./base64";
import { md5 } from "./md5";

const MAGIC = new TextEncoder().encode("Salted__");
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

async function importKey(key: Uint8Array, usage: KeyUsage): Promise<CryptoKey> {
  return crypto.subtle.importKey("raw", key as BufferSource, "AES-CBC", false, [usage]);
}

export async function encryptBytes(plain: Uint8Array, passphrase: string): Promise<string> {
  const salt = crypto.getRandomValues(new Uint8Array(SALT_LENGTH));
  const { key, iv } = deriveKeyAndIv(passphrase, salt);
  const cipher = await crypto.subtle.encrypt(
    { name: "AES-CBC", iv: iv as BufferSource },
    await importKey(key, "encrypt"),
    plain as BufferSource,
  );
  return bytesToBase64(concat(MAGIC, salt, new Uint8Array(cipher)));
}

/** Throws when the text is not in the salted format or the passphrase is wrong. */
export async function decryptBytes(encoded: string, passphrase: string): Promise<Uint8Array> {
  const data = base64ToBytes(encoded);
  if (data.length < 16 + 16 || !MAGIC.every((byte, i) => data[i] === byte)) {
    throw new Error("not in the salted format");
  }
  const salt = data.subarray(8, 16);
  const { key, iv } = deriveKeyAndIv(passphrase, salt);
  const plain = await crypto.subtle.decrypt(
    { name: "AES-CBC", iv: iv as BufferSource },
    await importKey(key, "decrypt"),
    data.subarray(16) as BufferSource,
  );
  return new Uint8Array(plain);
}

export async function encryptText(text: string, passphrase: string): Promise<string> {
  return encryptBytes(new TextEncoder().encode(text), passphrase);
}

export async function decryptText(encoded: string, passphrase: string): Promise<string> {
  return new TextDecoder("utf-8", { fatal: true }).decode(await decryptBytes(encoded, passphrase));
}
