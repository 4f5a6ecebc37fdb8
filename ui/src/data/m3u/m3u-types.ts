import type { XtreamCredentials } from "../xtream/xtream-urls";

export interface M3UEntry {
  /** 1-based position of its #EXTINF line, as text. */
  id: string;
  name: string;
  tvgId?: string;
  tvgName?: string;
  tvgLogo?: string;
  logo?: string;
  stream_icon?: string;
  group?: string;
  url: string;
  http?: { userAgent?: string; referer?: string };
  [field: string]: unknown;
}

export interface M3UParseResult {
  channels: M3UEntry[];
  groups: string[];
  xtreamDetails?: XtreamCredentials;
}

export type ProgressReport = (text: string) => void;
