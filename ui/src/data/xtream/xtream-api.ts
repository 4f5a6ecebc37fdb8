// The Xtream client of one account. Each operation asks the core's Xtream
// command first and falls back to a raw player-API request. A client is made
// for the account a call is for and never changes its account: two sources
// worked on at once (a refresh beside a new source's test, one source's guide
// beside another's list) cannot send each other's credentials.
import { invoke } from "../../bridge";
import { fetchText } from "../../shell";
import { asError, errorText, withTimeLimit } from "../time-limit";
import { fetchJson } from "./fetch-json";
import {
  accountOf,
  asList,
  liveStreamUrl,
  maskPassword,
  playerApiUrl,
  seriesStreamUrl,
  vodStreamUrl,
  xmltvUrl,
  type XtreamCredentials,
} from "./xtream-urls";

export { accountOf, type XtreamCredentials } from "./xtream-urls";

export const LIST_TIME_LIMIT_MS = 30_000;

export interface XtreamAccount {
  user_info?: {
    auth?: number | string;
    max_connections?: string | number;
    active_cons?: string | number;
    exp_date?: string | number | null;
    [field: string]: unknown;
  };
  [field: string]: unknown;
}

type Item = Record<string, unknown>;

export class XtreamClient {
  private readonly credentials: XtreamCredentials;

  constructor(credentials: XtreamCredentials) {
    this.credentials = Object.freeze({ ...credentials });
  }

  /** The account this client is for. */
  get account(): XtreamCredentials {
    return { ...this.credentials };
  }

  private require(): XtreamCredentials {
    const c = this.credentials;
    if (!c.server || !c.username || !c.password) throw new Error("Not authenticated");
    return c;
  }

  private mask(text: string): string {
    return maskPassword(text, this.credentials.password);
  }

  /** The core command, else (after logging) the raw request. */
  private async withFallback<T>(
    command: string,
    extra: Record<string, unknown>,
    action: string,
    limit?: { ms: number; message: string },
  ): Promise<T> {
    const c = this.require();
    // A call the time limit gives up on is cancelled in the core as well.
    const bounded = <R>(work: (signal?: AbortSignal) => Promise<R>) =>
      limit ? withTimeLimit(work, limit.ms, limit.message) : work();
    try {
      return await bounded((signal) =>
        invoke<T>(command, { server: c.server, username: c.username, password: c.password, ...extra }, { signal }),
      );
    } catch (error) {
      const text = errorText(error);
      if (limit && text.includes("timed out")) throw asError(error);
      console.warn(`[XtreamAPI] ${command} failed, trying a direct request:`, this.mask(text));
      return bounded((signal) => fetchJson<T>(playerApiUrl(c, action), c.password, signal));
    }
  }

  async authenticate(): Promise<XtreamAccount> {
    return this.withFallback<XtreamAccount>("authenticate_xtream", {}, "");
  }

  async getLiveCategories(): Promise<Item[]> {
    const message = "Failed to fetch categories: request timed out after 30 seconds";
    return asList(
      await this.withFallback("get_live_categories", {}, "&action=get_live_categories", {
        ms: LIST_TIME_LIMIT_MS,
        message,
      }),
    );
  }

  async getLiveStreams(categoryId?: string | number | null): Promise<Item[]> {
    const has = categoryId !== undefined && categoryId !== null && categoryId !== "";
    const message = `Failed to fetch channels${has ? ` for category ${categoryId}` : ""}: request timed out after 30 seconds`;
    const action = `&action=get_live_streams${has ? `&category_id=${encodeURIComponent(String(categoryId))}` : ""}`;
    return asList(
      await this.withFallback("get_live_streams", { categoryId: has ? String(categoryId) : null }, action, {
        ms: LIST_TIME_LIMIT_MS,
        message,
      }),
    );
  }

  async getVodCategories(): Promise<Item[]> {
    return asList(await this.withFallback("get_vod_categories", {}, "&action=get_vod_categories"));
  }

  async getVodStreams(categoryId?: string | number | null): Promise<Item[]> {
    return this.listIn("get_vod_streams", categoryId);
  }

  async getSeriesCategories(): Promise<Item[]> {
    return asList(await this.withFallback("get_series_categories", {}, "&action=get_series_categories"));
  }

  async getSeries(categoryId?: string | number | null): Promise<Item[]> {
    return this.listIn("get_series", categoryId);
  }

  private async listIn(command: string, categoryId?: string | number | null): Promise<Item[]> {
    const has = categoryId !== undefined && categoryId !== null && categoryId !== "";
    const action = `&action=${command}${has ? `&category_id=${encodeURIComponent(String(categoryId))}` : ""}`;
    return asList(await this.withFallback(command, { categoryId: has ? String(categoryId) : null }, action));
  }

  async getSeriesInfo(seriesId: string | number): Promise<Item> {
    const id = String(seriesId);
    return this.withFallback(
      "get_series_info",
      { seriesId: id },
      `&action=get_series_info&series_id=${encodeURIComponent(id)}`,
    );
  }

  async getVodInfo(vodId: string | number): Promise<Item> {
    const c = this.require();
    return fetchJson(playerApiUrl(c, `&action=get_vod_info&vod_id=${encodeURIComponent(String(vodId))}`), c.password);
  }

  /** The short guide's listings, or an empty list when anything fails. */
  async getEpg(streamId: string | number, limit = 2): Promise<Item[]> {
    const id = String(streamId);
    this.require();
    try {
      const answer = await this.withFallback<{ epg_listings?: unknown } | null>(
        "get_epg",
        { streamId: id, limit },
        `&action=get_short_epg&stream_id=${encodeURIComponent(id)}&limit=${limit}`,
      );
      return Array.isArray(answer?.epg_listings) ? (answer.epg_listings as Item[]) : [];
    } catch (error) {
      console.error("EPG fetch error:", this.mask(errorText(error)));
      return [];
    }
  }

  /** The provider's full XMLTV guide as text. */
  async getFullEpg(): Promise<string> {
    const c = this.require();
    const url = xmltvUrl(c);
    try {
      const text = await fetchText(url);
      if (!text) throw new Error("Empty XMLTV answer");
      return text;
    } catch (error) {
      console.warn(
        "[XtreamAPI] XMLTV download through the core failed, trying a direct request:",
        this.mask(errorText(error)),
      );
      const response = await fetch(url);
      if (!response.ok) throw new Error(`HTTP ${response.status}`);
      return response.text();
    }
  }

  buildLiveStreamUrl(streamId: string | number, extension = "ts"): string {
    return liveStreamUrl(this.require(), streamId, extension);
  }

  buildVodStreamUrl(streamId: string | number, extension = "mp4"): string {
    return vodStreamUrl(this.require(), streamId, extension);
  }

  buildSeriesStreamUrl(episodeId: string | number, extension = "mp4"): string {
    return seriesStreamUrl(this.require(), episodeId, extension);
  }
}

/** The client of this account. */
export const xtreamClient = (credentials: XtreamCredentials): XtreamClient => new XtreamClient(credentials);

/** The client of a source's account as it stands. */
export const sourceClient = (source: { server?: string; username?: string; password?: string }): XtreamClient =>
  new XtreamClient(accountOf(source));

/** The client of an Xtream source, or null for a source that is not one (or lacks its account). */
export function xtreamClientOf(
  source: { type?: string; server?: string; username?: string; password?: string } | null | undefined,
): XtreamClient | null {
  if (!source || source.type !== "xtream" || !source.server || !source.username || !source.password) return null;
  return new XtreamClient({ server: source.server, username: source.username, password: source.password });
}
