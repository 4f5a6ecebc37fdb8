// Tells the user when a password could not go into the system keyring: it is
// then kept in the app's own enciphered storage until the keyring takes it.
import { useEffect, useRef } from "react";
import { appStore, useAppStore } from "../../state/app-store";
import { showToast, type ToastInput } from "../toasts/toast";

export function passwordWarningToast(playlistName: string): ToastInput {
  return {
    title: "Password not stored safely",
    message:
      `The system keyring did not accept the password of "${playlistName}".\n` +
      "It is kept in the app's encrypted storage and moved to the keyring once the keyring is available.",
    type: "warning",
  };
}

/** One warning per playlist each time its password is refused. */
export function usePasswordSafetyWarning(): void {
  const unsaved = useAppStore((s) => s.unsavedPasswords);
  const warned = useRef(new Set<string>());
  useEffect(() => {
    for (const id of unsaved) {
      if (warned.current.has(id)) continue;
      warned.current.add(id);
      const name = appStore.getState().playlists.find((p) => p.id === id)?.name ?? "a playlist";
      showToast(passwordWarningToast(name));
    }
    for (const id of warned.current) if (!unsaved.includes(id)) warned.current.delete(id);
  }, [unsaved]);
}
