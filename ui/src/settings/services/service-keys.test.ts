import { describe, expect, it } from "vitest";
import { SERVICE_KEYS, keyChange } from "./service-keys";

const [omdb, tmdb] = SERVICE_KEYS;

describe("service keys", () => {
  it.each([
    [omdb, " 0a1B2c3D ", { change: { omdbApiKey: "0a1B2c3D" } }],
    [omdb, "0a1b2c3", { problem: "An OMDb key is 8 hexadecimal characters" }],
    [omdb, "", { change: { omdbApiKey: "" } }],
    [tmdb, "0123456789abcdef0123456789abcdef", { change: { tmdbApiKey: "0123456789abcdef0123456789abcdef" } }],
    [tmdb, "0123456789abcdef0123456789abcdeg", { problem: "A TMDB key is 32 hexadecimal characters" }],
  ])("%#: %s", (service, typed, expected) => {
    expect(keyChange(service, typed)).toEqual(expected);
  });
});
