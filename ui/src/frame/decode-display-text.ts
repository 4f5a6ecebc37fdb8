// Provider text (guide titles and descriptions, channel names) often arrives
// base64-encoded. This turns it into text fit for display, decoding base64
// only when the result plainly reads as text. Character references are not
// decoded here: the core decodes a guide's once as it reads it, and a text
// that still shows "&amp;" was written so (a CDATA title).

const UNCHANGED = new Set(["No Information", "No Data"]);

const STANDARD_ALPHABET = /^[A-Za-z0-9+/]*$/;
const URL_SAFE_ALPHABET = /^[A-Za-z0-9\-_]*$/;

/** The base64 payload without white space and padding, or null when it is not base64. */
function base64Payload(text: string): string | null {
  const body = text.replace(/\s+/g, "").replace(/={1,2}$/, "");
  if (!body) return null;
  if (STANDARD_ALPHABET.test(body)) return body;
  if (URL_SAFE_ALPHABET.test(body)) return body.replace(/-/g, "+").replace(/_/g, "/");
  return null;
}

function decodeBase64Utf8(payload: string): string {
  const padded = payload + "=".repeat((4 - (payload.length % 4)) % 4);
  const binary = atob(padded); // throws on an impossible length
  const bytes = Uint8Array.from(binary, (c) => c.charCodeAt(0));
  return new TextDecoder("utf-8", { fatal: true }).decode(bytes);
}

/** Decoded base64 is taken only when it looks like real words. */
export function readsAsText(decoded: string, input: string): boolean {
  return (
    decoded.length > 0 &&
    /^[\x20-\x7E\s]*$/.test(decoded) &&
    /[aeiou]/i.test(decoded) &&
    /[a-z]{2}/i.test(decoded) &&
    !/[b-df-hj-np-tv-z]{10}/i.test(decoded) &&
    decoded.length < input.length * 2
  );
}

export function decodeDisplayText(text: string | null | undefined): string {
  if (!text) return "";
  if (UNCHANGED.has(text) || text.includes("No Data (ID:")) return text;
  if (/\s/.test(text) && /\p{L}{3}/u.test(text)) return text;
  const payload = base64Payload(text);
  if (payload !== null) {
    try {
      const decoded = decodeBase64Utf8(payload);
      if (readsAsText(decoded, text)) return decoded;
    } catch {
      // Not decodable: shown as it came.
    }
  }
  return text;
}
