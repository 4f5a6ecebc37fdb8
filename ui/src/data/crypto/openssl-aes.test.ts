import { execFileSync } from "node:child_process";
import { createHash } from "node:crypto";
import { describe, expect, it } from "vitest";
import { md5 } from "./md5";
import { sha256Hex, toHex } from "./sha256";
import { decryptText, encryptText } from "./openssl-aes";

const PASSPHRASE = "TR59ptY9aAtBAdovUgFKBfx7Pf2hGGbGyPX";

function openssl(args: string[], input: string): string {
  return execFileSync("openssl", ["enc", "-aes-256-cbc", "-md", "md5", "-a", "-A", "-pass", `pass:${PASSPHRASE}`, ...args], {
    input,
    stdio: ["pipe", "pipe", "ignore"],
  }).toString("utf8");
}

describe("OpenSSL passphrase format", () => {
  const texts = ["", "a", "exactly sixteen!", '[{"name":"Ñandú TV 📺","id":1}]', "x".repeat(100_000)];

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
    await expect(decryptText(a, "another passphrase")).rejects.toBeDefined();
    await expect(decryptText("not base64 at all!", PASSPHRASE)).rejects.toBeDefined();
    await expect(decryptText(btoa("plain text without header, long enough"), PASSPHRASE)).rejects.toBeDefined();
  });
});

describe("digests", () => {
  it("md5 and sha256 agree with Node's for lengths around the block edges", () => {
    for (const length of [0, 1, 55, 56, 63, 64, 65, 119, 120, 1000]) {
      const bytes = new Uint8Array(length).map((_, i) => (i * 31 + 7) & 0xff);
      expect(toHex(md5(bytes))).toBe(createHash("md5").update(bytes).digest("hex"));
      expect(sha256Hex(String.fromCharCode(...bytes.slice(0, 100)))).toBe(
        createHash("sha256").update(String.fromCharCode(...bytes.slice(0, 100)), "utf8").digest("hex"),
      );
    }
  });
});
