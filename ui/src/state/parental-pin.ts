// Parental PIN kept only as "<salt hex>:<sha256 hex of salt hex + PIN>".
import { sha256Hex, toHex } from "../lib/crypto/sha256";

export function hashPin(pin: string): string {
  const salt = toHex(crypto.getRandomValues(new Uint8Array(16)));
  return `${salt}:${sha256Hex(salt + pin)}`;
}

/** A stored value without a colon is a clear PIN of an older version. */
export function isHashedPin(stored: string): boolean {
  return stored.includes(":");
}

export function pinMatches(stored: string, pin: string): boolean {
  const colon = stored.indexOf(":");
  if (colon < 0) return false;
  const expected = stored.slice(colon + 1);
  const actual = sha256Hex(stored.slice(0, colon) + pin);
  // Compare in full so the time taken does not reveal the matching prefix.
  let diff = expected.length ^ actual.length;
  for (let i = 0; i < actual.length; i++) diff |= actual.charCodeAt(i) ^ (expected.charCodeAt(i) || 0);
  return diff === 0;
}
