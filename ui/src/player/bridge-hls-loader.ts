// The HLS engine's loader inside the desktop shell: playlists and segments
// are fetched by the core, so IPTV servers see the core's request headers and
// the web view's cross-origin rules do not apply. Outside the shell (a plain
// browser during development) it fetches directly.
import type { Loader, LoaderCallbacks, LoaderConfiguration, LoaderContext, LoaderStats } from "hls.js";
import { invoke, isInShell } from "../bridge";
import { channelHeaderArgs } from "./core-commands";
import {
  answerSize,
  decodeUtf8,
  errorText,
  isTextRequest,
  loadFailureOf,
  loadRetryDelay,
  shouldRetryLoad,
  toArrayBuffer,
  type LoadFailure,
} from "./loader-response";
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
  private config: LoaderConfiguration | null = null;
  private controller: AbortController | null = null;
  private timeLimit: ReturnType<typeof setTimeout> | undefined;
  private retryTimer: ReturnType<typeof setTimeout> | undefined;
  // Each attempt gets a ticket; an answer whose ticket is no longer current
  // belongs to an attempt that was aborted, timed out or retried, and is dropped.
  private ticket = 0;
  /** The channel's own request headers, passed with every fetch command. */
  protected headers: Record<string, string> = {};

  // The engine constructs loaders with its configuration; nothing in it is needed here.
  constructor(_engineConfig?: unknown) {}

  load(context: LoaderContext, config: LoaderConfiguration, callbacks: LoaderCallbacks<LoaderContext>): void {
    this.context = context;
    this.config = config;
    this.callbacks = callbacks;
    this.stats.loading.start = performance.now();
    this.attempt(context);
  }

  abort(): void {
    this.stats.aborted = true;
    this.stopAttempt();
    const callbacks = this.callbacks;
    this.callbacks = null;
    if (callbacks?.onAbort && this.context) callbacks.onAbort(this.stats, this.context, null);
  }

  destroy(): void {
    this.callbacks = null; // destroy never reports back
    this.abort();
    this.context = null;
    this.config = null;
  }

  private attempt(context: LoaderContext): void {
    const ticket = ++this.ticket;
    this.controller = new AbortController();
    console.info("[HLS Loader] Loading", maskAddress(context.url));
    // The engine's time limit for this kind of request; the core's own limit is longer.
    const limit = this.config?.loadPolicy?.maxLoadTimeMs ?? this.config?.timeout ?? 0;
    if (Number.isFinite(limit) && limit > 0) this.timeLimit = setTimeout(() => this.timedOut(ticket, context), limit);
    const text = isTextRequest(context.url, context.responseType);
    const signal = this.controller.signal;
    const answer = isInShell()
      ? this.fetchThroughCore(context.url, text, signal)
      : this.fetchDirectly(context.url, text, signal);
    answer.then(
      (data) => this.succeed(ticket, context, data),
      (error) => this.fail(ticket, context, loadFailureOf(error)),
    );
  }

  /**
   * Ends the running attempt: its answer, its time limit and a pending retry
   * no longer count, and a fetch still running is given up (the core stops
   * its transfer and frees its worker).
   */
  private stopAttempt(): void {
    this.ticket++;
    clearTimeout(this.timeLimit);
    clearTimeout(this.retryTimer);
    this.controller?.abort();
    this.controller = null;
  }

  private async fetchThroughCore(url: string, text: boolean, signal: AbortSignal): Promise<string | ArrayBuffer> {
    const args = { url, ...this.headers };
    if (!text) return toArrayBuffer(await invoke("proxy_stream", args, { signal }));
    try {
      return await invoke<string>("proxy_hls_manifest", args, { signal });
    } catch (error) {
      if (signal.aborted) throw error;
      console.warn("[HLS Loader] Manifest fetch failed, retrying as bytes:", errorText(error));
      return decodeUtf8(await invoke("proxy_stream", args, { signal }));
    }
  }

  private async fetchDirectly(url: string, text: boolean, signal: AbortSignal): Promise<string | ArrayBuffer> {
    const response = await fetch(url, { signal });
    if (response.status < 200 || response.status > 299) throw new Error(`HTTP error: ${response.status}`);
    return text ? response.text() : response.arrayBuffer();
  }

  private succeed(ticket: number, context: LoaderContext, data: string | ArrayBuffer): void {
    const callbacks = this.callbacks;
    if (ticket !== this.ticket || !callbacks) return;
    clearTimeout(this.timeLimit);
    this.callbacks = null;
    const now = performance.now();
    this.stats.loading.first = now;
    this.stats.loading.end = now;
    this.stats.loaded = answerSize(data);
    this.stats.total = this.stats.loaded;
    callbacks.onSuccess({ url: context.url, data }, this.stats, context, null);
  }

  private timedOut(ticket: number, context: LoaderContext): void {
    if (ticket !== this.ticket || !this.callbacks) return;
    this.fail(ticket, context, { code: 0, text: "Timed out", timedOut: true });
  }

  /**
   * A failed attempt is tried again when the engine's retry settings for
   * this request say so (hls.js leaves manifest retries to its loader);
   * otherwise the engine hears of it with the HTTP status, or as a timeout.
   */
  private fail(ticket: number, context: LoaderContext, failure: LoadFailure): void {
    const callbacks = this.callbacks;
    if (ticket !== this.ticket || !callbacks) return;
    this.stopAttempt();
    const policy = this.config?.loadPolicy;
    const retry = failure.timedOut ? policy?.timeoutRetry : policy?.errorRetry;
    const response = { url: context.url, data: undefined, code: failure.code, text: failure.text };
    if (retry && shouldRetryLoad(retry, this.stats.retry, failure.timedOut, response)) {
      const delay = loadRetryDelay(retry, this.stats.retry);
      this.stats.retry += 1;
      console.warn(
        `[HLS Loader] ${failure.text}; retry ${this.stats.retry}/${retry.maxNumRetry} in ${delay} ms`,
        maskAddress(context.url),
      );
      this.retryTimer = setTimeout(() => this.attempt(context), delay);
      return;
    }
    console.error("[HLS Loader] Failed", maskAddress(context.url), failure.text);
    this.callbacks = null;
    this.stats.aborted = true;
    if (failure.timedOut) callbacks.onTimeout(this.stats, context, null);
    else callbacks.onError({ code: failure.code, text: failure.text }, context, null, this.stats);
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
