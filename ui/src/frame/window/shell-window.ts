// The shell's window service as the frame uses it; null where the interface
// runs without the desktop shell.
import type { WindowControl } from "./window-control";

export function shellWindow(): WindowControl | null {
  return null;
}
