// What the catalogue views' tests (movies, series) share: an Xtream source,
// the commands every catalogue test answers the same way, and a page sized
// for the virtualised grid with a quiet console.
import { vi } from "vitest";
import type { Playlist } from "../state/types";
import type { CommandHandler } from "./fake-bridge";

export const XTREAM_SOURCE: Playlist = {
  id: "x1",
  name: "My Panel",
  type: "xtream",
  server: "http://panel.test",
  username: "u",
  password: "secret",
};

/** The relay address the fake `get_proxy_url` gives for an upstream address. */
export const relayed = (url: string) => "http://127.0.0.1:7000/stream?url=" + encodeURIComponent(url);

/** The relay, an SQL facility that keeps nothing, and a 1400 × 900 window at the origin. */
export const CATALOGUE_COMMANDS: Record<string, CommandHandler> = {
  get_proxy_url: ({ originalUrl }) => relayed(String(originalUrl)),
  "plugin:sql|load": () => "ok",
  "plugin:sql|execute": () => [0, 0],
  "plugin:sql|select": () => [],
  window_outer_position: () => ({ x: 0, y: 0 }),
  window_outer_size: () => ({ width: 1400, height: 900 }),
};

/** Gives the grid a size to draw into and silences the views' logs; undone by vi.restoreAllMocks(). */
export function prepareCatalogueDom(): void {
  localStorage.clear();
  vi.spyOn(Element.prototype, "clientHeight", "get").mockReturnValue(800);
  vi.spyOn(Element.prototype, "clientWidth", "get").mockReturnValue(900);
  for (const level of ["log", "info", "warn", "error", "debug"] as const)
    vi.spyOn(console, level).mockImplementation(() => {});
}
