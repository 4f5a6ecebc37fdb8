/**
 * Races the work against a timer; on expiry fails with the given message.
 * Work given as a function gets a signal that aborts on expiry, so it can
 * give up too (a core command then cancels its transfer); a bare promise
 * runs on.
 */
export function withTimeLimit<T>(
  work: Promise<T> | ((signal: AbortSignal) => Promise<T>),
  ms: number,
  message: string,
): Promise<T> {
  const expiry = new AbortController();
  let timer: ReturnType<typeof setTimeout> | undefined;
  const limit = new Promise<never>((_, reject) => {
    timer = setTimeout(() => {
      reject(new Error(message));
      expiry.abort();
    }, ms);
  });
  const running = typeof work === "function" ? work(expiry.signal) : work;
  return Promise.race([running, limit]).finally(() => clearTimeout(timer));
}

export function errorText(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

export function asError(error: unknown): Error {
  return error instanceof Error ? error : new Error(String(error));
}
