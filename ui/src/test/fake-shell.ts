// The shell's file and credential services, kept in memory, for tests.
import type { CommandHandler } from "./fake-bridge";

export interface FakeShellState {
  files: Map<string, string>;
  dirs: Set<string>;
  secrets: Map<string, string>;
}

export function fakeShellState(): FakeShellState {
  return { files: new Map(), dirs: new Set(), secrets: new Map() };
}

export function shellHandlers(state: FakeShellState): Record<string, CommandHandler> {
  return {
    read_text_file: ({ path }) => {
      const text = state.files.get(String(path));
      if (text === undefined) throw new Error(`No such file: ${path}`);
      return text;
    },
    write_text_file: ({ path, contents }) => {
      const dir = String(path).split("/").slice(0, -1).join("/");
      if (dir && !state.dirs.has(dir)) throw new Error(`No such folder: ${dir}`);
      state.files.set(String(path), String(contents));
      return null;
    },
    create_dir: ({ path }) => (state.dirs.add(String(path)), null),
    path_exists: ({ path }) => state.files.has(String(path)) || state.dirs.has(String(path)),
    remove_path: ({ path }) => (state.files.delete(String(path)), state.dirs.delete(String(path)), null),
    credential_set: ({ playlistId, password }) => (state.secrets.set(String(playlistId), String(password)), null),
    credential_get: ({ playlistId }) => state.secrets.get(String(playlistId)) ?? null,
    credential_delete: ({ playlistId }) => (state.secrets.delete(String(playlistId)), null),
  };
}
