// Typed access to the desktop shell's services. Views and data modules call
// these functions, never raw command names.
import { invoke } from "../bridge";

export interface AppFolders {
  appData: string; // application data folder (playlists live under it)
  downloads: string;
  home: string;
  temp: string;
}

export const app = {
  version: () => invoke<string>("get_app_version"),
  /** platform: "linux", "darwin", "win32"…; arch: "x86_64", "aarch64"… */
  platformInfo: () => invoke<{ platform: string; arch: string }>("get_platform_info"),
  folders: () => invoke<AppFolders>("get_app_folders"),
  exit: (code = 0) => invoke<null>("exit_app", { code }),
  relaunch: () => invoke<null>("relaunch_app"),
};

/** Text files; relative paths resolve under the application data folder. */
export const files = {
  readText: (path: string) => invoke<string>("read_text_file", { path }),
  writeText: (path: string, contents: string) => invoke<null>("write_text_file", { path, contents }),
  createDir: (path: string) => invoke<null>("create_dir", { path }),
  exists: (path: string) => invoke<boolean>("path_exists", { path }),
  remove: (path: string) => invoke<null>("remove_path", { path }),
};

/** Passwords of sources, kept in the platform credential store. */
export const credentials = {
  set: (playlistId: string, password: string) => invoke<null>("credential_set", { playlistId, password }),
  get: (playlistId: string) => invoke<string | null>("credential_get", { playlistId }),
  remove: (playlistId: string) => invoke<null>("credential_delete", { playlistId }),
};

/** The application window's display modes. */
export const windowMode = {
  isFullscreen: () => invoke<boolean>("window_is_fullscreen"),
  setFullscreen: (fullscreen: boolean) => invoke<null>("window_set_fullscreen", { fullscreen }),
  setAlwaysOnTop: (alwaysOnTop: boolean) => invoke<null>("window_set_always_on_top", { alwaysOnTop }),
};

/** Hands an address to the system's own handler (browser, media player). */
export const desktop = {
  openAddress: (address: string) => invoke<null>("open_address", { address }),
};
