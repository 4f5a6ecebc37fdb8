import { describe, expect, it } from "vitest";
import { decodeDisplayText } from "./decode-display-text";

const b64 = (text: string) => btoa(text);

describe("decodeDisplayText", () => {
  it.each([
    ["empty", "", ""],
    ["null", null, ""],
    ["base64 title without spaces", b64("Evening News"), "Evening News"],
    ["base64 with an ampersand", b64("Tom & Jerry"), "Tom & Jerry"],
    ["url-safe base64", b64("Sports? Live>>").replace(/\+/g, "-").replace(/\//g, "_"), "Sports? Live>>"],
    // Guide texts come decoded from the core: what still looks like a reference was written so.
    ["a title with spaces as it came", "Tom &amp; Jerry", "Tom &amp; Jerry"],
    ["decoded once only", "Fish &lt; chips", "Fish &lt; chips"],
    ["No Data unchanged", "No Data", "No Data"],
    ["No Information unchanged", "No Information", "No Information"],
    ["No Data with an id unchanged", "No Data (ID: 12)", "No Data (ID: 12)"],
    ["a plain word that is not base64", "Hello", "Hello"],
    ["a word whose decoding is binary", "News", "News"],
    ["decodes to a consonant run", b64("bcdfghjklmnp aeiou"), b64("bcdfghjklmnp aeiou")],
    ["decodes to text without vowels", b64("xyz qrst"), b64("xyz qrst")],
    ["decodes to a non-ASCII text", b64("caf\u00c3\u00a9 ole"), b64("caf\u00c3\u00a9 ole")],
    ["invalid alphabet mix", "abc+def_ghij", "abc+def_ghij"],
  ])("%s", (_name, input, expected) => {
    expect(decodeDisplayText(input)).toBe(expected);
  });
});
