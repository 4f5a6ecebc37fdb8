// The shell's window service as the frame uses it; null where the interface
// runs without the desktop shell.
import { invoke, isInShell, listen } from "../../bridge";
import type { WindowControl } from "./window-control";

type Size = { width: number; height: number };
type Position = { x: number; y: number };

const closeHandlers = new Set<(event: { preventDefault(): void }) => void>();
let closeListening = false;

function onCloseRequest(): void {
  let prevented = false;
  const event = { preventDefault: () => void (prevented = true) };
  closeHandlers.forEach((handler) => handler(event));
  if (!prevented) void invoke("window_close");
}

const control: WindowControl = {
  unminimize: () => invoke("window_unminimize"),
  show: () => invoke("window_show"),
  setFocus: () => invoke("window_focus"),
  minimize: () => invoke("window_minimize"),
  setSize: (size) => invoke("window_set_size", { width: size.width, height: size.height, physical: false }),
  setPosition: (position) => invoke("window_set_position", { x: position.x, y: position.y, physical: true }),
  innerSize: () => invoke<Size>("window_inner_size"),
  outerPosition: () => invoke<Position>("window_outer_position"),
  scaleFactor: () => invoke<number>("window_scale_factor"),
  onResized: async (handler) => listen("window-resized", () => handler()),
  onMoved: async (handler) => listen("window-moved", () => handler()),
  async onCloseRequested(handler) {
    closeHandlers.add(handler);
    if (!closeListening) {
      closeListening = true;
      listen("window-close-requested", onCloseRequest);
      await invoke("window_set_close_guard", { enabled: true });
    }
    return () => {
      closeHandlers.delete(handler);
    };
  },
};

export function shellWindow(): WindowControl | null {
  return isInShell() ? control : null;
}
