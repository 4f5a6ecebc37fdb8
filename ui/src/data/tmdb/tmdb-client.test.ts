import { describe, expect, it, vi } from "vitest";
import { createTmdbClient, isTmdbKey } from "./tmdb-client";

const KEY = "0123456789abcdef0123456789abcdef";

function client(answer: (url: string) => Promise<string>, key = KEY) {
  const fetchText = vi.fn(answer);
  const tmdb = createTmdbClient({
    fetchText,
    apiBase: "https://api.test/3/",
    imageBase: "https://img.test/t/p/",
    apiKey: () => key,
  });
  return { tmdb, fetchText };
}

describe("TMDB trending", () => {
  it("asks for the week's trending titles and marks their kind", async () => {
    const { tmdb, fetchText } = client(async () => JSON.stringify({ results: [{ id: 1, name: "Dark" }] }));
    expect(await tmdb.trendingShows()).toEqual([{ id: 1, name: "Dark", media_type: "tv" }]);
    expect(fetchText).toHaveBeenCalledWith(`https://api.test/3/trending/tv/week?api_key=${KEY}`);
  });

  it.each([
    ["a failed request", () => Promise.reject(new Error(`HTTP 401 for https://api.test/3/x?api_key=${KEY}`))],
    ["an answer that is not JSON", () => Promise.resolve("<html>")],
    ["an answer without results", () => Promise.resolve("{}")],
  ])("%s gives an empty list, never logging the key", async (_, answer) => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const { tmdb } = client(answer);
    expect(await tmdb.trendingMovies()).toEqual([]);
    expect(JSON.stringify(error.mock.calls)).not.toContain(KEY);
    error.mockRestore();
  });

  it("asks nothing without a key", async () => {
    const { tmdb, fetchText } = client(async () => "{}", "  ");
    expect(await tmdb.trendingMovies()).toEqual([]);
    expect(fetchText).not.toHaveBeenCalled();
  });

  it("builds poster addresses at width 342, none without a path", () => {
    const { tmdb } = client(async () => "{}");
    expect(tmdb.posterAddress({ media_type: "movie", poster_path: "/a.jpg" })).toBe("https://img.test/t/p/w342/a.jpg");
    expect(tmdb.posterAddress({ media_type: "movie", poster_path: null })).toBeUndefined();
  });

  it.each([
    [KEY, true],
    [KEY.toUpperCase(), true],
    [KEY.slice(1), false],
    [`${KEY.slice(1)}g`, false],
  ])("key %s is well formed: %s", (key, ok) => {
    expect(isTmdbKey(key)).toBe(ok);
  });
});
