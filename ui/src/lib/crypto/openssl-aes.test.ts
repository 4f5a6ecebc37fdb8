import { execFileSync } from "node:child_process";
import { createHash } from "node:crypto";
import { afterEach, describe, expect, it, vi } from "vitest";
import { md5 } from "./md5";
import { sha256Hex, toHex } from "./sha256";
import { decipherCbc, decryptText, encipherCbc, encryptText } from "./openssl-aes";

afterEach(() => vi.restoreAllMocks());

const PASSPHRASE = "TR59ptY9aAtBAdovUgFKBfx7Pf2hGGbGyPX";

function openssl(args: string[], input: string): string {
  return execFileSync(
    "openssl",
    ["enc", "-aes-256-cbc", "-md", "md5", "-a", "-A", "-pass", `pass:${PASSPHRASE}`, ...args],
    {
      input,
      stdio: ["pipe", "pipe", "ignore"],
      maxBuffer: 64 << 20,
    },
  ).toString("utf8");
}

describe("OpenSSL passphrase format", () => {
  // The last one spans several slices of every step (cipher, Base64, UTF-8).
  const texts = [
    "",
    "a",
    "exactly sixteen!",
    '[{"name":"Ñandú TV 📺","id":1}]',
    "x".repeat(100_000),
    "Ñandú 📺 €".repeat(400_000),
  ];

  it.each(texts.map((t) => [t.slice(0, 20), t]))("openssl reads what we write: %s", async (_label, text) => {
    const encoded = await encryptText(text, PASSPHRASE);
    expect(encoded.startsWith("U2FsdGVkX1")).toBe(true); // "Salted__"
    expect(openssl(["-d"], encoded + "\n")).toBe(text);
  });

  it.each(texts.map((t) => [t.slice(0, 20), t]))("we read what openssl writes: %s", async (_label, text) => {
    const encoded = openssl([], text);
    await expect(decryptText(encoded, PASSPHRASE)).resolves.toBe(text);
  });

  it("uses a fresh salt each time and refuses a wrong passphrase or damaged text", async () => {
    const a = await encryptText("same", PASSPHRASE);
    const b = await encryptText("same", PASSPHRASE);
    expect(a).not.toBe(b);
    // With these salts the wrong passphrase fails the padding check, and passes it with noise that is not text.
    for (const lastSaltByte of [0, 5]) {
      vi.spyOn(crypto, "getRandomValues").mockImplementationOnce((array) => {
        new Uint8Array(array.buffer, array.byteOffset, array.byteLength).set([0, 0, 0, 0, 0, 0, 0, lastSaltByte]);
        return array;
      });
      const sealed = await encryptText("same", PASSPHRASE);
      await expect(decryptText(sealed, "another passphrase")).rejects.toThrow("wrong passphrase or damaged text");
    }
    await expect(decryptText("not base64 at all!", PASSPHRASE)).rejects.toThrow("not in the salted format");
    await expect(decryptText(btoa("plain text without header, long enough"), PASSPHRASE)).rejects.toThrow(
      "not in the salted format",
    );
  });

  it("refuses a text whose first eight bytes are not Salted__, even when the rest would decipher", async () => {
    const bytes = Uint8Array.from(atob(await encryptText("same", PASSPHRASE)), (c) => c.charCodeAt(0));
    bytes[0] = "X".charCodeAt(0);
    await expect(decryptText(btoa(String.fromCharCode(...bytes)), PASSPHRASE)).rejects.toThrow(
      "not in the salted format",
    );
  });
});

describe("digests", () => {
  it("md5 and sha256 agree with Node's for lengths around the block edges", () => {
    for (const length of [0, 1, 55, 56, 63, 64, 65, 119, 120, 1000]) {
      const bytes = new Uint8Array(length).map((_, i) => (i * 31 + 7) & 0xff);
      expect(toHex(md5(bytes))).toBe(createHash("md5").update(bytes).digest("hex"));
      expect(sha256Hex(String.fromCharCode(...bytes.slice(0, 100)))).toBe(
        createHash("sha256")
          .update(String.fromCharCode(...bytes.slice(0, 100)), "utf8")
          .digest("hex"),
      );
    }
  });
});

describe("AES-CBC in slices", () => {
  it("gives the one-step ciphertext for any slice size and reads it back", async () => {
    const key = await crypto.subtle.importKey("raw", new Uint8Array(32).fill(7), "AES-CBC", false, [
      "encrypt",
      "decrypt",
    ]);
    const iv = new Uint8Array(16).fill(3);
    for (const length of [0, 15, 16, 17, 47, 48, 49, 100]) {
      const plain = Uint8Array.from({ length }, (_, i) => i & 0xff);
      const whole = Array.from(new Uint8Array(await crypto.subtle.encrypt({ name: "AES-CBC", iv }, key, plain)));
      for (const slice of [16, 32, 48]) {
        // Parts that do not line up with the slices.
        const sealed = await encipherCbc(key, iv, [plain.subarray(0, 5), plain.subarray(5)], slice);
        expect(sealed.flatMap((part) => Array.from(part))).toEqual(whole);
        const back = await decipherCbc(key, iv, [Uint8Array.from(whole)], slice);
        expect(back.flatMap((part) => Array.from(part))).toEqual(Array.from(plain));
      }
    }
    const other = await crypto.subtle.importKey("raw", new Uint8Array(32).fill(8), "AES-CBC", false, [
      "encrypt",
      "decrypt",
    ]);
    const sealed = await encipherCbc(key, iv, [new Uint8Array(100)], 32);
    await expect(decipherCbc(other, iv, sealed, 32)).rejects.toMatchObject({ name: "OperationError" });
  });
});
