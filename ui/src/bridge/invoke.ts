// Calls a core command by name. Resolves with the command's JSON value, or a
// Uint8Array for commands whose result is bytes; rejects with the core's
// failure text as a string.
const COMMAND_BASE = "ipc://localhost/";

export type CommandArgs = Record<string, unknown>;

export interface InvokeOptions {
  /**
   * Giving up on the call: when the signal aborts, the core is told to cancel
   * the call (its transfer ends and its worker is free again) and the promise
   * rejects at once with "command <name> cancelled".
   */
  signal?: AbortSignal;
}

// Call ids are unique per page load; a reloaded page starts a new series.
const callSeries = Math.random().toString(36).slice(2, 10);
let lastCall = 0;

function cancelCall(id: string): void {
  void fetch(COMMAND_BASE + "cancel_call", { method: "POST", body: JSON.stringify({ id }) }).catch(() => {});
}

async function send<T>(address: string, name: string, args: CommandArgs): Promise<T> {
  let response: Response;
  try {
    response = await fetch(address, { method: "POST", body: JSON.stringify(args) });
  } catch (error) {
    throw `command ${name} could not reach the core: ${String(error)}`;
  }
  if (!response.ok) throw await response.text();
  const type = response.headers.get("Content-Type") ?? "";
  if (type.startsWith("application/octet-stream")) {
    return new Uint8Array(await response.arrayBuffer()) as T;
  }
  return (await response.json()) as T;
}

export async function invoke<T = unknown>(
  name: string,
  args: CommandArgs = {},
  options: InvokeOptions = {},
): Promise<T> {
  const address = COMMAND_BASE + encodeURIComponent(name);
  const { signal } = options;
  if (!signal) return send<T>(address, name, args);

  const cancelled = `command ${name} cancelled`;
  if (signal.aborted) throw cancelled;
  const id = `${callSeries}-${++lastCall}`;
  let onAbort: () => void = () => {};
  const abandoned = new Promise<never>((_, reject) => {
    onAbort = () => {
      cancelCall(id);
      reject(cancelled);
    };
    signal.addEventListener("abort", onAbort, { once: true });
  });
  try {
    return await Promise.race([send<T>(`${address}?call=${id}`, name, args), abandoned]);
  } finally {
    signal.removeEventListener("abort", onAbort);
  }
}
