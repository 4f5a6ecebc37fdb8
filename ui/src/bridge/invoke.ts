// Calls a core command by name. Resolves with the command's JSON value, or a
// Uint8Array for commands whose result is bytes; rejects with the core's
// failure text as a string.
const COMMAND_BASE = "ipc://localhost/";

export type CommandArgs = Record<string, unknown>;

export async function invoke<T = unknown>(name: string, args: CommandArgs = {}): Promise<T> {
  let response: Response;
  try {
    response = await fetch(COMMAND_BASE + encodeURIComponent(name), {
      method: "POST",
      body: JSON.stringify(args),
    });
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
