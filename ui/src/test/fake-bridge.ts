// A stand-in for the desktop shell in interface tests: commands are answered
// by the given handlers through the same fetch transport the real bridge
// uses, and events can be emitted to the page's listeners.
import { vi } from "vitest";
import type { ShellGlobal } from "../bridge/shell-environment";

export type CommandHandler = (args: Record<string, unknown>) => unknown | Promise<unknown>;

export class CommandFailure {
  constructor(readonly message: string) {}
}

export interface FakeBridge {
  /** `callId`: the id of a call made with an abort signal (see invoke). */
  calls: { name: string; args: Record<string, unknown>; callId?: string }[];
  emit(name: string, payload: unknown): void;
  restore(): void;
}

export function installFakeBridge(handlers: Record<string, CommandHandler>): FakeBridge {
  const listeners = new Map<string, Set<(payload: unknown) => void>>();
  const calls: FakeBridge["calls"] = [];
  const shell: ShellGlobal = {
    platform: "test",
    listen(name, handler) {
      if (!listeners.has(name)) listeners.set(name, new Set());
      listeners.get(name)!.add(handler);
      return () => listeners.get(name)?.delete(handler);
    },
    emit(name, payload) {
      listeners.get(name)?.forEach((handler) => handler(payload));
    },
  };
  window.__KESTRO_SHELL__ = shell;

  const realFetch = globalThis.fetch;
  const fakeFetch = vi.fn(async (input: RequestInfo | URL, init?: RequestInit) => {
    const url = String(input);
    if (!url.startsWith("ipc://localhost/")) return realFetch(input, init);
    const [path, query] = url.slice("ipc://localhost/".length).split("?");
    const name = decodeURIComponent(path);
    const args = JSON.parse(String(init?.body ?? "{}")) as Record<string, unknown>;
    const callId = new URLSearchParams(query ?? "").get("call");
    calls.push(callId ? { name, args, callId } : { name, args });
    const handler = handlers[name];
    if (!handler) return new Response(`command ${name} not found`, { status: 500 });
    try {
      const result = await handler(args);
      if (result instanceof CommandFailure) return new Response(result.message, { status: 500 });
      if (result instanceof Uint8Array) {
        return new Response(result as Uint8Array<ArrayBuffer>, {
          headers: { "Content-Type": "application/octet-stream" },
        });
      }
      return new Response(JSON.stringify(result ?? null), { headers: { "Content-Type": "application/json" } });
    } catch (error) {
      return new Response(error instanceof Error ? error.message : String(error), { status: 500 });
    }
  });
  globalThis.fetch = fakeFetch as typeof fetch;

  return {
    calls,
    emit: (name, payload) => shell.emit(name, payload),
    restore() {
      globalThis.fetch = realFetch;
      delete window.__KESTRO_SHELL__;
    },
  };
}
