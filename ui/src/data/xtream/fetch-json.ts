// Raw player-API requests through the core's playlist download (or directly
// when the interface runs alone in a browser), read leniently: panels answer
// failures with HTML pages or empty bodies.
import { isInShell } from "../../bridge";
import { fetchText as fetchThroughCore } from "../../shell";
import { asError, errorText } from "../time-limit";
import { maskPassword } from "./xtream-urls";

const LIST_ACTIONS = ["get_live_streams", "get_vod_streams", "get_series"];

/** `signal` gives up on the request (in the core too). */
export async function fetchText(url: string, signal?: AbortSignal): Promise<string> {
  if (isInShell()) return fetchThroughCore(url, { signal });
  const response = await fetch(url, { signal });
  if (!response.ok) throw new Error(`HTTP error! status: ${response.status}`);
  return response.text();
}

export async function fetchJson<T = unknown>(url: string, password?: string, signal?: AbortSignal): Promise<T> {
  let text: string;
  try {
    text = await fetchText(url, signal);
  } catch (error) {
    console.error("[XtreamAPI] Request failed:", maskPassword(url, password), maskPassword(errorText(error), password));
    throw asError(error);
  }
  const trimmed = typeof text === "string" ? text.trim() : "";
  if (!trimmed) {
    console.warn("[XtreamAPI] Empty response from server");
    return [] as T;
  }
  if (trimmed.startsWith("<")) {
    console.warn(
      "[XtreamAPI] Received HTML instead of JSON. The server might be blocking requests or down.",
      maskPassword(url, password),
    );
    return [] as T;
  }
  try {
    return JSON.parse(trimmed) as T;
  } catch (error) {
    if (LIST_ACTIONS.some((action) => url.includes(action))) return [] as T;
    throw asError(error);
  }
}
