import { describe, expect, it, vi } from "vitest";
import mpegts from "mpegts.js";
import { StreamEndHold, streamLoaderClass } from "./mpegts-loader";

type Seek = { getConfig(url: string, range: { from: number }): { url: string; headers: Record<string, string> } };
const noSeek: Seek = { getConfig: (url) => ({ url, headers: {} }) };

/** A fetch answering with the given chunks (and Content-Length when given). */
function fakeFetch(chunks: number[][], init: { status?: number; length?: number } = {}) {
  const requests: { url: string; headers: Headers }[] = [];
  const impl = vi.fn(async (url: string | URL | Request, options?: RequestInit) => {
    requests.push({ url: String(url), headers: new Headers(options?.headers) });
    const body = new ReadableStream<Uint8Array>({
      start(controller) {
        for (const c of chunks) controller.enqueue(new Uint8Array(c));
        controller.close();
      },
    });
    const headers = init.length !== undefined ? { "Content-Length": String(init.length) } : undefined;
    return new Response(body, { status: init.status ?? 200, headers });
  });
  return { impl: impl as unknown as typeof fetch, requests };
}

function openLoader(hold: StreamEndHold, fetchImpl: typeof fetch, range = { from: 0, to: -1 }, seek: Seek = noSeek) {
  const Loader = streamLoaderClass(hold, fetchImpl);
  const loader = new Loader(seek, {});
  const seen = {
    data: [] as [number[], number, number | undefined][],
    complete: [] as [number, number][],
    errors: [] as unknown[],
  };
  loader.onDataArrival = (chunk, start, received) =>
    seen.data.push([Array.from(new Uint8Array(chunk)), start, received]);
  loader.onComplete = (from, to) => seen.complete.push([from, to]);
  loader.onError = (type, info) => seen.errors.push([type, info]);
  loader.open({ url: "http://127.0.0.1:1/stream?url=x" } as never, range);
  return { loader, seen };
}

/** Resolves once the loader has read its whole body and reached the end. */
function reachedEnd(hold: StreamEndHold) {
  const atEnd = vi.spyOn(hold, "atEnd");
  return () => vi.waitFor(() => expect(atEnd).toHaveBeenCalled());
}

/** Resolves once the loader has reported an error. */
const reported = (seen: { errors: unknown[] }) => vi.waitFor(() => expect(seen.errors).toHaveLength(1));

describe("the MPEG-TS stream loader", () => {
  it("hands over each chunk with its offset, and ends only once the first frame has been shown", async () => {
    const hold = new StreamEndHold();
    const ended = reachedEnd(hold);
    const { impl } = fakeFetch(
      [
        [1, 2, 3],
        [4, 5],
      ],
      { length: 5 },
    );
    const { loader, seen } = openLoader(hold, impl);
    await ended();
    expect(seen.data).toEqual([
      [[1, 2, 3], 0, 3],
      [[4, 5], 3, 5],
    ]);
    // Everything has arrived: the stream is still open, as a live one would be.
    expect(seen.complete).toEqual([]);
    expect(loader.status).not.toBe(mpegts.LoaderStatus.kComplete);
    hold.release();
    expect(seen.complete).toEqual([[0, 4]]);
    expect(loader.status).toBe(mpegts.LoaderStatus.kComplete);
  });

  it("ends at once when the first frame came before the end", async () => {
    const hold = new StreamEndHold();
    hold.release();
    const ended = reachedEnd(hold);
    const { seen } = openLoader(hold, fakeFetch([[9]]).impl, { from: 100, to: -1 });
    await ended();
    expect(seen.complete).toEqual([[100, 100]]);
  });

  it("never ends a stream that was stopped while its end was held", async () => {
    const hold = new StreamEndHold();
    const ended = reachedEnd(hold);
    const { loader, seen } = openLoader(hold, fakeFetch([[1]]).impl);
    await ended();
    loader.abort();
    hold.release();
    expect(seen.complete).toEqual([]);
    expect(seen.errors).toEqual([]);
  });

  it.each([
    [
      "a refused request",
      fakeFetch([], { status: 404 }),
      [mpegts.LoaderErrors.HTTP_STATUS_CODE_INVALID, { code: 404, msg: "" }],
    ],
    [
      "a body shorter than announced",
      fakeFetch([[1, 2]], { length: 10 }),
      [mpegts.LoaderErrors.EARLY_EOF, { code: -1, msg: "Fetch stream meet Early-EOF" }],
    ],
  ])("reports %s as the engine's own loader does", async (_name, fetch, error) => {
    const hold = new StreamEndHold();
    hold.release();
    const { loader, seen } = openLoader(hold, fetch.impl);
    await reported(seen);
    expect(seen.errors).toEqual([error]);
    expect(seen.complete).toEqual([]);
    expect(loader.status).toBe(mpegts.LoaderStatus.kError);
  });

  it("asks for the address and headers the seek handler gives", async () => {
    const { impl, requests } = fakeFetch([[1]]);
    const seek: Seek = {
      getConfig: (url: string, range: { from: number }) => ({
        url: url + "&start=" + range.from,
        headers: { Range: `bytes=${range.from}-` },
      }),
    };
    openLoader(new StreamEndHold(), impl, { from: 500, to: -1 }, seek);
    await vi.waitFor(() => expect(requests).toHaveLength(1));
    expect(requests[0].url).toBe("http://127.0.0.1:1/stream?url=x&start=500");
    expect(requests[0].headers.get("Range")).toBe("bytes=500-");
  });
});
