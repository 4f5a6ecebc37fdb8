// The HLS engine's loader inside the desktop shell: playlists and segments
// are fetched by the core, so IPTV servers see the core's request headers and
// the web view's cross-origin rules do not apply. Outside the shell (a plain
// browser during development) it fetches directly.
import type {
  Loader,
  LoaderCallbacks,
  LoaderConfiguration,
  LoaderContext,
  LoaderStats,
} from "hls.js";
import { invoke, isInShell } from "../bridge";
import { channelHeaderArgs } from "./core-commands";
import { answerSize, decodeUtf8, errorText, isTextRequest, toArrayBuffer } from "./loader-response";
import { maskAddress } from "./mask-address";
import type { ChannelHttpOptions } from "./native-handover";

function freshStats(): LoaderStats {
  return {
    aborted: false,
    loaded: 0,
    total: 0,
    retry: 0,
    chunkCount: 0,
    bwEstimate: 0,
    loading: { start: 0, first: 0, end: 0 },
    parsing: { start: 0, end: 0 },
    buffering: { start: 0, first: 0, end: 0 },
  };
}

export class BridgeHlsLoader implements Loader<LoaderContext> {
  context: LoaderContext | null = null;
  stats: LoaderStats = freshStats();
  private callbacks: LoaderCallbacks<LoaderContext> | null = null;
  private controller: AbortController | null = null;
  // Each load gets a ticket; an answer whose ticket is no longer current was
  // aborted and is dropped, as the engine no longer waits for it.
  private ticket = 0;
  /** The channel's own request headers, passed with every fetch command. */
  protected headers: Record<string, string> = {};

  // The engine constructs loaders with its configuration; nothing in it is needed here.
  constructor(_engineConfig?: unknown) {}

  load(context: LoaderContext, _config: LoaderConfiguration, callbacks: LoaderCallbacks<LoaderContext>): void {
    this.context = context;
    this.callbacks = callbacks;
    this.stats.loading.start = performance.now();
    this.controller = new AbortController();
    const ticket = ++this.ticket;
    console.info("[HLS Loader] Loading", maskAddress(context.url));
    const text = isTextRequest(context.url, context.responseType);
    const answer = isInShell() ? this.fetchThroughCore(context.url, text) : this.fetchDirectly(context.url, text);
    answer.then(
      (data) => this.succeed(ticket, context, data),
      (error) => this.fail(ticket, context, error),
    );
  }

  abort(): void {
    this.stats.aborted = true;
    this.ticket++;
    this.controller?.abort();
    this.controller = null;
    const callbacks = this.callbacks;
    this.callbacks = null;
    if (callbacks?.onAbort && this.context) callbacks.onAbort(this.stats, this.context, null);
  }

  destroy(): void {
    this.callbacks = null; // destroy never reports back
    this.abort();
    this.context = null;
  }

  private async fetchThroughCore(url: string, text: boolean): Promise<string | ArrayBuffer> {
    const args = { url, ...this.headers };
    if (!text) return toArrayBuffer(await invoke("proxy_stream", args));
    try {
      return await invoke<string>("proxy_hls_manifest", args);
    } catch (error) {
      console.warn("[HLS Loader] Manifest fetch failed, retrying as bytes:", errorText(error));
      return decodeUtf8(await invoke("proxy_stream", args));
    }
  }

  private async fetchDirectly(url: string, text: boolean): Promise<string | ArrayBuffer> {
    const response = await fetch(url, { signal: this.controller?.signal });
    if (response.status < 200 || response.status > 299) throw new Error(`HTTP error: ${response.status}`);
    return text ? response.text() : response.arrayBuffer();
  }

  private succeed(ticket: number, context: LoaderContext, data: string | ArrayBuffer): void {
    const callbacks = this.callbacks;
    if (ticket !== this.ticket || !callbacks) return;
    this.callbacks = null;
    const now = performance.now();
    this.stats.loading.first = now;
    this.stats.loading.end = now;
    this.stats.loaded = answerSize(data);
    this.stats.total = this.stats.loaded;
    callbacks.onSuccess({ url: context.url, data }, this.stats, context, null);
  }

  private fail(ticket: number, context: LoaderContext, error: unknown): void {
    const callbacks = this.callbacks;
    if (ticket !== this.ticket || !callbacks) return;
    this.callbacks = null;
    const text = errorText(error);
    console.error("[HLS Loader] Failed", maskAddress(context.url), text);
    this.stats.aborted = true;
    callbacks.onError({ code: 0, text }, context, null, this.stats);
  }
}

/**
 * The loader class for one channel: the engine constructs its loaders
 * itself, so the channel's headers are bound into the class it is given.
 */
export function bridgeHlsLoaderFor(http: ChannelHttpOptions | undefined): typeof BridgeHlsLoader {
  const headers = channelHeaderArgs(http);
  if (Object.keys(headers).length === 0) return BridgeHlsLoader;
  return class extends BridgeHlsLoader {
    protected headers = headers;
  };
}
