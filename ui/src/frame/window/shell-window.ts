// The shell's window service as the frame uses it; null where the interface
// runs without the desktop shell.
import { isInShell } from "../../bridge";
import { appWindow } from "../../shell";
import type { WindowControl } from "./window-control";

const control: WindowControl = {
  unminimize: appWindow.unminimize,
  show: appWindow.show,
  setFocus: appWindow.setFocus,
  minimize: appWindow.minimize,
  setSize: (size) => appWindow.setSize({ type: "logical", width: size.width, height: size.height }),
  setPosition: (position) => appWindow.setPosition({ type: "physical", x: position.x, y: position.y }),
  innerSize: appWindow.innerSize,
  outerPosition: appWindow.outerPosition,
  scaleFactor: appWindow.scaleFactor,
  onResized: async (handler) => appWindow.onResized(() => handler()),
  onMoved: async (handler) => appWindow.onMoved(() => handler()),
  onCloseRequested: (handler) => appWindow.onCloseRequested(handler),
};

export function shellWindow(): WindowControl | null {
  return isInShell() ? control : null;
}
