// What the desktop shell injects into the page before any script runs.
export interface ShellGlobal {
  platform: string;
  listen(name: string, handler: (payload: unknown) => void): () => void;
  emit(name: string, payload: unknown): void;
}

declare global {
  interface Window {
    __KESTRO_SHELL__?: ShellGlobal;
  }
}

/** True when the page runs inside the desktop shell (not a plain browser). */
export function isInShell(): boolean {
  return typeof window !== "undefined" && window.__KESTRO_SHELL__ !== undefined;
}

export function shellGlobal(): ShellGlobal | undefined {
  return typeof window === "undefined" ? undefined : window.__KESTRO_SHELL__;
}
