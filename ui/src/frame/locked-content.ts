// What a user is told when something of a locked category is asked to open
// (a link from another view, a number typed in Live TV): it stays closed
// until the PIN unlocks the lock.
import { appStore } from "../state/app-store";
import type { AccessSubject } from "../state/content-access";
import { showToast } from "./toasts/toast";

export const LOCKED_TITLE = "🔒 Parental lock";

export const lockedMessage = (name: string) =>
  `"${name}" is in a locked category. Unlock with your PIN (the lock button in the header) to watch it.`;

export function refuseLockedContent(name: string): void {
  console.info("[ParentalLock] Refused to open locked content");
  // One toast however many paths ask at once (an intent plays through several).
  showToast({ id: "parental-lock", title: LOCKED_TITLE, message: lockedMessage(name), type: "warning" });
}

/** True when the lock lets the item open now; otherwise the user is told why it does not. */
export function mayOpenNow(item: AccessSubject, name: string): boolean {
  if (appStore.getState().mayOpen(item)) return true;
  refuseLockedContent(name);
  return false;
}
