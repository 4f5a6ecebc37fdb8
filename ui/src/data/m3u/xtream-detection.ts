// M3U addresses that are really Xtream accounts ("get.php?username=…&password=…").
import type { XtreamCredentials } from "../xtream/xtream-urls";

const M3U_TYPES = new Set(["m3u", "m3u_plus", "m3u8"]);

function parse(address: string): URL | null {
  try {
    return new URL(address);
  } catch {
    return null;
  }
}

export function isXtreamUrl(address: string): boolean {
  const url = parse(address);
  if (!url) return false;
  const query = url.searchParams;
  if (!query.has("username") || !query.has("password")) return false;
  return (
    url.pathname.includes("get.php") ||
    url.pathname.includes("player_api.php") ||
    M3U_TYPES.has(query.get("type") ?? "")
  );
}

export function extractXtreamCredentials(address: string): XtreamCredentials | null {
  const url = parse(address);
  if (!url) {
    console.error("[XtreamDetection] Failed to extract credentials:", "the address does not parse");
    return null;
  }
  const username = url.searchParams.get("username") ?? "";
  const password = url.searchParams.get("password") ?? "";
  if (!username || !password) return null;
  return { server: `${url.protocol}//${url.host}`, username, password };
}
