// Typed access to the core's commands: the desktop shell's services, the
// stream relay's address and the core's fetch of an address. Views and data
// modules call these functions, never raw command names.
import { invoke, listen } from "../bridge";
import type { InvokeOptions, Unlisten } from "../bridge";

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

/**
 * SQLite databases named "sqlite:<file>" in the application's configuration
 * folder. Parameters are `$1`, `$2`, … or `?`. Column values arrive as
 * numbers, texts, null, or (blobs) arrays of byte values.
 */
export type SqlValue = string | number | boolean | null;
export interface ExecuteResult {
  rowsAffected: number;
  lastInsertId: number;
}

export const sql = {
  load: (db: string) => invoke<string>("plugin:sql|load", { db }),
  execute: async (db: string, query: string, values: SqlValue[] = []): Promise<ExecuteResult> => {
    const [rowsAffected, lastInsertId] = await invoke<[number, number]>("plugin:sql|execute", { db, query, values });
    return { rowsAffected, lastInsertId };
  },
  select: <Row = Record<string, unknown>>(db: string, query: string, values: SqlValue[] = []) =>
    invoke<Row[]>("plugin:sql|select", { db, query, values }),
  /**
   * Up to `length` bytes from `offset` of one TEXT or BLOB cell, read without
   * loading the whole value (empty at or past its end).
   */
  readRange: (db: string, table: string, column: string, rowid: number, offset: number, length: number) =>
    invoke<Uint8Array>("plugin:sql|read_range", { db, table, column, rowid, offset, length }),
  /** Closes one database, or every one without a name. */
  close: (db?: string) => invoke<boolean>("plugin:sql|close", db === undefined ? {} : { db }),
};

/** The stream relay on 127.0.0.1, for streams and images the web view cannot load itself. */
export const relay = {
  /**
   * The relay's address for `originalUrl`; `headers` (a channel's own
   * "userAgent" and "referer") go inside it, so the relay sends them upstream.
   */
  addressFor: (originalUrl: string, headers: Record<string, string> = {}) =>
    invoke<string>("get_proxy_url", { originalUrl, ...headers }),
};

/**
 * M3U sources read by the core. `load` downloads the playlist (or, without
 * `url`, takes the local copy already written for a picked file), writes the
 * source's channel cache row and local copy, and answers its entries and
 * groups ("m3u_download_progress" events while it downloads); `read` parses
 * the local copy again. A failure changes nothing stored.
 */
export const m3uSources = {
  load: <T>(args: { playlistId: string; url?: string; database: string; passphrase: string; loadedAt: string }) =>
    invoke<T>("load_m3u_source", args),
  read: <T>(playlistId: string) => invoke<T>("read_m3u_source", { playlistId }),
};

/**
 * The body of an address as text, fetched by the core (no cross-origin
 * limits, the system's proxy settings); `signal` cancels the transfer.
 */
export const fetchText = (url: string, options: InvokeOptions = {}) =>
  invoke<string>("fetch_playlist", { url }, options);

export interface HttpAnswer {
  status: number;
  body: string;
}

/**
 * A GET made by the core (the shell's native HTTP request), for servers whose
 * answers the page's own fetch could not read (no cross-origin headers).
 * Answers every status; rejects only when no answer came within the limit.
 */
export const httpGet = (url: string, timeoutMs = 30000) => invoke<HttpAnswer>("http_get", { url, timeoutMs });

/** New versions of the application: the release list and the signed installer download. */
export const updates = {
  /** The update server's release list address (a build setting). */
  releasesUrl: async () => (await invoke<{ releasesUrl: string }>("get_update_source")).releasesUrl,
  /**
   * Writes the installer into the application's own folder (the core names
   * the file) and checks its published signature (a file that fails the
   * check is deleted); answers the path.
   */
  download: (url: string) => invoke<string>("download_update", { url }),
  /** Hands the last downloaded and checked installer to the system's opener. */
  open: () => invoke<null>("open_update"),
  /** Percentages (whole numbers) while a download runs; 100 at its end. */
  onProgress: (handler: (percent: number) => void): Unlisten => listen<number>("download_progress", handler),
};

/** The per-user start-with-system entry. */
export const autostart = {
  enable: () => invoke<null>("plugin:autostart|enable"),
  disable: () => invoke<null>("plugin:autostart|disable"),
  isEnabled: () => invoke<boolean>("plugin:autostart|is_enabled"),
};

/** Opens a "mailto:", "tel:", "http://" or "https://" address with the system's handler. */
export const openAddress = (address: string) => invoke<null>("open_address", { address });

export type DialogKind = "info" | "warning" | "error";

export const dialogs = {
  /** A yes/no question; true for yes. */
  ask: (message: string, options: { title?: string; kind?: DialogKind } = {}) =>
    invoke<boolean>("ask_question", { message, title: options.title, kind: options.kind }),
};

export const notifications = {
  isPermissionGranted: () => invoke<boolean>("notification_permission"),
  requestPermission: () => invoke<"granted" | "denied">("request_notification_permission"),
  show: (title: string, body?: string) => invoke<null>("show_notification", { title, body }),
};

export const clipboard = {
  readText: () => invoke<string | null>("clipboard_read_text"),
  writeText: (text: string) => invoke<null>("clipboard_write_text", { text }),
};

/** Sizes and positions: physical (device) pixels, or logical ones (physical / scale factor). */
export interface Size {
  width: number;
  height: number;
}
export interface Position {
  x: number;
  y: number;
}
export type SizeIn = Size & { type: "logical" | "physical" };
export type PositionIn = Position & { type: "logical" | "physical" };

export const logicalSize = (width: number, height: number): SizeIn => ({ type: "logical", width, height });
export const physicalSize = (width: number, height: number): SizeIn => ({ type: "physical", width, height });
export const logicalPosition = (x: number, y: number): PositionIn => ({ type: "logical", x, y });
export const physicalPosition = (x: number, y: number): PositionIn => ({ type: "physical", x, y });

export function toLogicalSize(size: Size, scaleFactor: number): Size {
  return { width: size.width / scaleFactor, height: size.height / scaleFactor };
}

export function toLogicalPosition(position: Position, scaleFactor: number): Position {
  return { x: position.x / scaleFactor, y: position.y / scaleFactor };
}

export interface CloseRequest {
  /** Keeps the window open. */
  preventDefault(): void;
}
type CloseHandler = (event: CloseRequest) => void | Promise<void>;

const closeHandlers = new Set<CloseHandler>();
let stopCloseListening: Unlisten | undefined;

async function onCloseRequest(): Promise<void> {
  let prevented = false;
  const event: CloseRequest = { preventDefault: () => void (prevented = true) };
  for (const handler of [...closeHandlers]) {
    try {
      await handler(event);
    } catch (error) {
      console.error("[Window] close handler failed:", error);
    }
  }
  // The core closes the window anyway when neither answer comes in time.
  await invoke<null>(prevented ? "window_keep_open" : "window_close");
}

/** The application's main window. Geometry answers are in physical pixels. */
export const appWindow = {
  scaleFactor: () => invoke<number>("window_scale_factor"),
  innerSize: () => invoke<Size>("window_inner_size"),
  outerSize: () => invoke<Size>("window_outer_size"),
  outerPosition: () => invoke<Position>("window_outer_position"),
  setSize: (size: SizeIn) =>
    invoke<null>("window_set_size", { width: size.width, height: size.height, physical: size.type === "physical" }),
  setPosition: (position: PositionIn) =>
    invoke<null>("window_set_position", { x: position.x, y: position.y, physical: position.type === "physical" }),
  minimize: () => invoke<null>("window_minimize"),
  unminimize: () => invoke<null>("window_unminimize"),
  isMinimized: () => invoke<boolean>("window_is_minimized"),
  show: () => invoke<null>("window_show"),
  hide: () => invoke<null>("window_hide"),
  setFocus: () => invoke<null>("window_focus"),
  isVisible: () => invoke<boolean>("window_is_visible"),
  setFullscreen: (fullscreen: boolean) => invoke<null>("window_set_fullscreen", { fullscreen }),
  isFullscreen: () => invoke<boolean>("window_is_fullscreen"),
  setAlwaysOnTop: (alwaysOnTop: boolean) => invoke<null>("window_set_always_on_top", { alwaysOnTop }),
  isAlwaysOnTop: () => invoke<boolean>("window_is_always_on_top"),
  /** While on, the close button hides the window to the tray when a tray host shows the icon. */
  setHideOnClose: (enabled: boolean) => invoke<null>("window_set_hide_on_close", { enabled }),
  /** Closes the window, which ends the application. */
  close: () => invoke<null>("window_close"),
  /** The new inner size, in physical pixels. */
  onResized: (handler: (size: Size) => void): Unlisten => listen<Size>("window-resized", handler),
  /** The new outer position, in physical pixels. */
  onMoved: (handler: (position: Position) => void): Unlisten => listen<Position>("window-moved", handler),
  /**
   * Called when the application is about to end ("Quit" in the tray, or the
   * system ending it) while a close handler is registered; it ends once
   * `handler` has finished, or after two seconds whatever it does.
   */
  onQuitRequested: (handler: () => Promise<void>): Unlisten =>
    listen("app-quit-requested", () => {
      void handler()
        .catch((error) => console.error("[Window] quit handler failed:", error))
        .finally(() => void invoke<null>("app_quit_ready").catch(() => {}));
    }),
  /**
   * Called when the user asks to close the window. The window closes after
   * every handler has run, unless one of them calls preventDefault().
   */
  onCloseRequested: async (handler: CloseHandler): Promise<Unlisten> => {
    closeHandlers.add(handler);
    if (!stopCloseListening) {
      stopCloseListening = listen("window-close-requested", () => void onCloseRequest());
      await invoke<null>("window_set_close_guard", { enabled: true });
    }
    return () => {
      closeHandlers.delete(handler);
      if (closeHandlers.size === 0 && stopCloseListening) {
        stopCloseListening();
        stopCloseListening = undefined;
        void invoke<null>("window_set_close_guard", { enabled: false }).catch(() => {});
      }
    };
  },
};

/** A programme reminder handed to the core; times in milliseconds since the epoch. */
export interface ScheduledReminder {
  id: number;
  program_title: string;
  channel_name: string;
  start_time: number;
  reminder_time: number;
}
export type TriggeredReminder = Omit<ScheduledReminder, "reminder_time">;

export const reminders = {
  /** At `reminder_time` the core sends "reminder-triggered" and shows a notification. */
  schedule: (reminder: ScheduledReminder) => invoke<null>("schedule_reminder", { reminder }),
  cancel: (reminderId: number) => invoke<null>("cancel_reminder", { reminderId }),
  onTriggered: (handler: (reminder: TriggeredReminder) => void): Unlisten =>
    listen<TriggeredReminder>("reminder-triggered", handler),
};

/** A playlist channel as the guide download places guide channels on it. */
export interface GuideChannelArg {
  key: string;
  name: string;
  epgChannelId: string;
  category: string;
}

export interface GuideDownloadArgs {
  playlistId: string;
  /** The guide store's database, e.g. "sqlite:zozedivure_epg.db". */
  database: string;
  passphrase: string;
  channels: GuideChannelArg[];
  customUrl?: string;
  additionalUrls?: string[];
  providerUrl?: string;
  clearOldData?: boolean;
}

export interface GuideDownloadAnswer {
  success: boolean;
  error: string;
  category: string;
  totalChannels: number;
  successCount: number;
  errorCount: number;
  unplaced: string[];
  channelsWithoutGuide: string[];
  strategies: Record<string, number>;
}

export interface GuideProgressEvent {
  /** The playlist whose download sent it. */
  playlistId: string;
  phase: string;
  percentage: number;
  message: string;
  currentChannelName: string;
  totalChannels: number;
  successCount: number;
  errorCount: number;
  /** While a guide streams: its bytes so far, and the size its server announced (0: none). */
  bytesReceived?: number;
  bytesTotal?: number;
}

/** The full guide download, run by the core into the guide store; `signal` cancels it. */
export const guideDownload = {
  run: (args: GuideDownloadArgs, options: InvokeOptions = {}) =>
    invoke<GuideDownloadAnswer>("download_guide", { ...args }, options),
  onProgress: (handler: (progress: GuideProgressEvent) => void): Unlisten =>
    listen<GuideProgressEvent>("guide_download_progress", handler),
};

/** A programme of a guide file as the core read it; times in milliseconds since the epoch. */
export interface ParsedProgramme {
  channelId: string;
  title: string;
  description: string;
  start: number;
  end: number;
}

/** A guide file read by the core, by guide channel id. */
export interface ParsedGuide {
  /** Channels with programmes, in the order the file first names them. */
  programs: Record<string, ParsedProgramme[]>;
  /** Every channel the file declares or gives programmes to (the name is the id when it gives none). */
  channels: Record<string, { id: string; displayName: string }>;
}

export interface ParseGuideOptions {
  /** Days of programmes from now (7 when not given; 1 to 14); programmes already past are kept. */
  days?: number;
  signal?: AbortSignal;
}

/**
 * One guide address fetched and read by the core as it arrives (gzip and xz
 * recognised by their first bytes). Fails with the reason: "HTTP 404", "The
 * guide is empty", "The guide could not be read: …"; `signal` cancels it.
 */
export const parseGuide = (url: string, { days, signal }: ParseGuideOptions = {}) =>
  invoke<ParsedGuide>("parse_guide", days === undefined ? { url } : { url, days }, { signal });

/** The stored guide's programme lists by channel key, deciphered by the core; `keys` limits them. */
export const readStoredGuide = (args: { playlistId: string; database: string; passphrase: string; keys?: string[] }) =>
  invoke<Record<string, unknown>>("read_guide", { ...args });

/** A programme of the stored guide found by its title; times in milliseconds since the epoch, as stored. */
export interface ProgrammeHit {
  channelKey: string;
  channelName: string;
  title: string;
  start: number;
  end: number;
  /** Running at the time asked about. */
  live: boolean;
}

export interface ProgrammeSearchArgs {
  playlistId: string;
  database: string;
  passphrase: string;
  query: string;
  /** The moment to rank against (running first, ended left out). */
  now: number;
  limit?: number;
}

/** Programmes of a playlist's stored guide whose titles hold every word typed. */
export const searchProgrammes = (args: ProgrammeSearchArgs, options: InvokeOptions = {}) =>
  invoke<ProgrammeHit[]>("search_programmes", { ...args }, options);

/** Files dropped onto the window. */
export const onFilesDropped = (handler: (drop: { paths: string[]; position: Position }) => void): Unlisten =>
  listen("drag-drop", handler);

/** What the desktop's media controls (media keys, the desktop's media widget) show. */
export interface NowPlaying {
  state: "playing" | "paused" | "stopped";
  title?: string;
  /** The programme on air, for a live channel. */
  artist?: string;
  artUrl?: string;
  canNext?: boolean;
  canPrevious?: boolean;
}
export type MediaControlAction = "play" | "pause" | "playpause" | "stop" | "next" | "previous";

export const mediaControls = {
  publish: (now: NowPlaying) => invoke<null>("media_session_update", { ...now }),
  onAction: (handler: (action: MediaControlAction) => void): Unlisten =>
    listen<{ action: MediaControlAction }>("media-control", (payload) => handler(payload.action)),
};
