// Gives the web view's event loop a turn (drawing, input) during long work.
// A message-channel hop avoids the minimum delay of nested timers.

let channel: MessageChannel | null = null;
const waiting: (() => void)[] = [];

export function yieldToInterface(): Promise<void> {
  if (typeof MessageChannel === "undefined") return new Promise((resolve) => setTimeout(resolve, 0));
  if (!channel) {
    channel = new MessageChannel();
    channel.port1.onmessage = () => waiting.shift()?.();
    // Node's ports would otherwise keep a benchmark process alive.
    (channel.port1 as unknown as { unref?: () => void }).unref?.();
    (channel.port2 as unknown as { unref?: () => void }).unref?.();
  }
  return new Promise((resolve) => {
    waiting.push(resolve);
    channel!.port2.postMessage(null);
  });
}
