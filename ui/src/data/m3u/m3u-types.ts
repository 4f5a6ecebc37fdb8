import type { XtreamCredentials } from "../xtream/xtream-urls";

/** A channel's own request headers: user agent, referer and any other header its address names. */
export interface HttpOptions {
  userAgent?: string;
  referer?: string;
  headers?: Record<string, string>;
}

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
  http?: HttpOptions;
  /** Days of catch-up the channel offers (catchup-days, tvg-rec or timeshift). */
  catchupDays?: number;
  [field: string]: unknown;
}

export interface M3UParseResult {
  channels: M3UEntry[];
  groups: string[];
  xtreamDetails?: XtreamCredentials;
  /** The core wrote the source's channel cache row and local copy from this result. */
  cached?: boolean;
}

export type ProgressReport = (text: string) => void;
