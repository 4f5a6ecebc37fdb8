// The SQLite caches are used only inside the shell, on the shell's own page
// origin; a development server (localhost) keeps content in memory only.
import { isInShell } from "../../bridge";

export const SQLITE_DISABLED = "SQLite disabled in dev mode - use production build for persistent cache";

export function cacheAvailableAt(location: { protocol: string; hostname: string }, inShell: boolean): boolean {
  if (!inShell) return false;
  if (location.protocol === "app:" || location.protocol === "https:") return true;
  return location.hostname !== "localhost" && location.hostname !== "127.0.0.1";
}

export function isCacheAvailable(): boolean {
  return typeof window !== "undefined" && cacheAvailableAt(window.location, isInShell());
}

export function errorMessage(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}
