// The MPEG-TS engine's loader: streams the address with fetch, as the
// engine's own loader does, but holds back the end of a stream until the
// element has shown its first frame. The engine ends the MediaSource as soon
// as the loading completes; a short stream (an on-demand file, a live
// channel that is cut off) then ends while WebKit's pipeline is still
// prerolling, and the seek to the first buffered frame that follows never
// completes: the element sits at HAVE_METADATA with everything buffered.
import mpegts from "mpegts.js";

/** Lets the end of a stream through once released; drops it when dropped. */
export class StreamEndHold {
  private released = false;
  private pending: (() => void) | null = null;

  /** Runs finish now when released, else once released. */
  atEnd(finish: () => void): void {
    if (this.released) finish();
    else this.pending = finish;
  }

  release(): void {
    this.released = true;
    const finish = this.pending;
    this.pending = null;
    finish?.();
  }

  drop(): void {
    this.pending = null;
  }
}

type SeekHandler = { getConfig(url: string, range: mpegts.Range): { url: string; headers: Headers | object } };
type DataSource = { url: string; redirectedURL?: string };

const { LoaderStatus, LoaderErrors } = mpegts;

/** A loader class for one engine (the engine constructs it), bound to that engine's hold. */
export function streamLoaderClass(hold: StreamEndHold, fetchImpl: typeof fetch = (...args) => fetch(...args)) {
  return class HeldEndStreamLoader extends mpegts.BaseLoader {
    private aborted = false;
    private controller: AbortController | null = null;

    constructor(
      private readonly seekHandler: SeekHandler,
      private readonly config: { headers?: Record<string, string> },
    ) {
      super("held-end-stream-loader");
      this._needStash = true;
    }

    destroy(): void {
      if (this.isWorking()) this.abort();
      hold.drop();
      super.destroy();
    }

    open(dataSource: DataSource, range: mpegts.Range): void {
      const target = this.seekHandler.getConfig(dataSource.url, range);
      const headers = new Headers(target.headers as HeadersInit);
      for (const [name, value] of Object.entries(this.config.headers ?? {})) headers.append(name, value);
      this.controller = new AbortController();
      this._status = LoaderStatus.kConnecting;
      fetchImpl(target.url, { headers, mode: "cors", signal: this.controller.signal })
        .then((response) => {
          if (this.aborted) {
            void response.body?.cancel().catch(() => {});
            return;
          }
          if (!response.ok || !response.body) {
            this.fail(LoaderErrors.HTTP_STATUS_CODE_INVALID, response.status, response.statusText);
            return;
          }
          const length = Number(response.headers.get("Content-Length") ?? "");
          if (length > 0) this.onContentLengthKnown?.(length);
          return this.pump(response.body.getReader(), range.from, length > 0 ? length : null);
        })
        .catch((error: unknown) => {
          if (!this.aborted)
            this.fail(LoaderErrors.EXCEPTION, -1, error instanceof Error ? error.message : String(error));
        });
    }

    abort(): void {
      this.aborted = true;
      hold.drop();
      this.controller?.abort();
      if (this.isWorking()) this._status = LoaderStatus.kComplete;
    }

    private async pump(
      reader: ReadableStreamDefaultReader<Uint8Array>,
      from: number,
      length: number | null,
    ): Promise<void> {
      let received = 0;
      for (;;) {
        let result: ReadableStreamReadResult<Uint8Array>;
        try {
          result = await reader.read();
        } catch (error) {
          if (this.aborted) return;
          // A cut connection before the announced length is an early end, as the engine's own loader says.
          const early = length === null || received < length;
          this.fail(
            early ? LoaderErrors.EARLY_EOF : LoaderErrors.EXCEPTION,
            -1,
            error instanceof Error ? error.message : String(error),
          );
          return;
        }
        if (this.aborted) {
          void reader.cancel().catch(() => {});
          return;
        }
        if (result.done) break;
        this._status = LoaderStatus.kBuffering;
        const chunk = result.value;
        const start = from + received;
        received += chunk.byteLength;
        // The engine keeps the buffer it is given: hand over exactly this chunk's bytes.
        const bytes =
          chunk.byteOffset === 0 && chunk.byteLength === chunk.buffer.byteLength ? chunk.buffer : chunk.slice().buffer;
        this.onDataArrival?.(bytes as ArrayBuffer, start, received);
      }
      if (length !== null && received < length) {
        this.fail(LoaderErrors.EARLY_EOF, -1, "Fetch stream meet Early-EOF");
        return;
      }
      hold.atEnd(() => {
        if (this.aborted) return;
        this._status = LoaderStatus.kComplete;
        this.onComplete?.(from, from + received - 1);
      });
    }

    private fail(type: string, code: number, message: string): void {
      this._status = LoaderStatus.kError;
      // The engine's typings give the error kinds the type of their table.
      this.onError?.(type as unknown as Parameters<mpegts.BaseLoader["onError"]>[0], { code, msg: message });
    }
  };
}
