import { afterEach, describe, expect, it } from "vitest";
import { invoke, isInShell, listen } from "./index";
import { CommandFailure, installFakeBridge, type FakeBridge } from "../test/fake-bridge";

describe("bridge client", () => {
  let bridge: FakeBridge | undefined;
  afterEach(() => bridge?.restore());

  it("resolves with the command's JSON value and sends the arguments", async () => {
    bridge = installFakeBridge({ greet: (args) => `Hello, ${args.name}! Welcome to KestroIPT!` });
    await expect(invoke("greet", { name: "Ana" })).resolves.toBe("Hello, Ana! Welcome to KestroIPT!");
    expect(bridge.calls).toEqual([{ name: "greet", args: { name: "Ana" } }]);
  });

  it("rejects with the core's failure text as a string", async () => {
    bridge = installFakeBridge({ get_proxy_port: () => new CommandFailure("Proxy not started") });
    await expect(invoke("get_proxy_port")).rejects.toBe("Proxy not started");
    await expect(invoke("no_such_command")).rejects.toBe("command no_such_command not found");
  });

  it("delivers byte results as a Uint8Array", async () => {
    bridge = installFakeBridge({ proxy_stream: () => new Uint8Array([0, 1, 255]) });
    const bytes = await invoke<Uint8Array>("proxy_stream", { url: "http://x/seg.ts" });
    expect(bytes).toBeInstanceOf(Uint8Array);
    expect(Array.from(bytes)).toEqual([0, 1, 255]);
  });

  it("encodes command names that are not plain words", async () => {
    bridge = installFakeBridge({ "plugin:sql|load": () => "sqlite:x.db" });
    await expect(invoke("plugin:sql|load", { db: "sqlite:x.db" })).resolves.toBe("sqlite:x.db");
  });

  it("cancels a call in the core when its signal aborts", async () => {
    let release: (value: unknown) => void = () => {};
    bridge = installFakeBridge({
      get_live_streams: () => new Promise((resolve) => (release = resolve)),
      cancel_call: () => null,
    });
    const giveUp = new AbortController();
    const pending = invoke("get_live_streams", { server: "s" }, { signal: giveUp.signal });
    await new Promise((resolve) => setTimeout(resolve, 0));
    giveUp.abort();
    await expect(pending).rejects.toBe("command get_live_streams cancelled");
    const [call, cancel] = bridge.calls;
    expect(call).toMatchObject({ name: "get_live_streams", args: { server: "s" } });
    expect(call.callId).toMatch(/^[a-z0-9]+-\d+$/);
    expect(cancel).toEqual({ name: "cancel_call", args: { id: call.callId } });
    release([]);

    // A call that ends first is not cancelled afterwards; an aborted signal sends nothing.
    const later = new AbortController();
    await expect(invoke("cancel_call", { id: "x" }, { signal: later.signal })).resolves.toBeNull();
    later.abort();
    await expect(invoke("get_live_streams", {}, { signal: later.signal })).rejects.toBe(
      "command get_live_streams cancelled",
    );
    expect(bridge.calls.map((c) => c.name)).toEqual(["get_live_streams", "cancel_call", "cancel_call"]);
  });

  it("delivers events to listeners until they unlisten", () => {
    bridge = installFakeBridge({});
    expect(isInShell()).toBe(true);
    const seen: unknown[] = [];
    const unlisten = listen("download_progress", (p) => seen.push(p));
    bridge.emit("download_progress", 40);
    bridge.emit("other", 1);
    unlisten();
    bridge.emit("download_progress", 100);
    expect(seen).toEqual([40]);
  });

  it("knows when it runs outside the shell", () => {
    expect(isInShell()).toBe(false);
    expect(() => listen("x", () => {})()).not.toThrow();
  });
});
