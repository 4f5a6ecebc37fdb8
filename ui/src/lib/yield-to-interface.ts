// Gives the web view's event loop a turn (drawing, input) during long work.
// A message-channel hop avoids the minimum delay of nested timers.

type Port = MessagePort & { ref?: () => void; unref?: () => void };

let channel: MessageChannel | null = null;
const waiting: (() => void)[] = [];

const setImmediateFn = (globalThis as { setImmediate?: (fn: () => void) => unknown }).setImmediate;

export function yieldToInterface(): Promise<void> {
  // Node drains message ports without letting timers run in between; its own
  // macrotask hop is setImmediate (benchmarks and tests run there).
  if (setImmediateFn) return new Promise((resolve) => setImmediateFn(resolve));
  if (typeof MessageChannel === "undefined") return new Promise((resolve) => setTimeout(resolve, 0));
  if (!channel) {
    channel = new MessageChannel();
    const port = channel.port1 as Port;
    port.onmessage = () => {
      waiting.shift()?.();
      // Under Node an idle port would keep the process alive.
      if (waiting.length === 0) port.unref?.();
    };
  }
  (channel.port1 as Port).ref?.();
  return new Promise((resolve) => {
    waiting.push(resolve);
    channel!.port2.postMessage(null);
  });
}
