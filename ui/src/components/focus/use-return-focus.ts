// Focus goes back to the opener when a menu, form or dialog closes. Without
// this the focused item disappears with it and focus falls to the page body,
// where a keyboard user has to start again from the top.
import { useEffect, useState, type RefObject } from "react";

function focusedElement(): HTMLElement | null {
  const active = document.activeElement;
  return active instanceof HTMLElement && active !== document.body ? active : null;
}

/**
 * While `open`, remembers what had focus when it opened; when it closes (or
 * the component goes away) gives focus back to that element, provided focus
 * was lost: on the page body or still inside `within`. A press elsewhere that
 * moved focus on purpose is left alone.
 */
export function useReturnFocus(open: boolean, within?: RefObject<HTMLElement | null>): void {
  // Read while rendering the opening: nothing it shows (autofocus, effects) has moved focus yet.
  const [opened, setOpened] = useState<{ open: boolean; opener: HTMLElement | null }>({ open: false, opener: null });
  if (opened.open !== open) setOpened({ open, opener: open ? focusedElement() : null });
  const opener = opened.opener;

  useEffect(() => {
    if (!open) return;
    const container = within?.current ?? null;
    return () => {
      const active = focusedElement();
      const lost = active === null || !active.isConnected || (container?.contains(active) ?? false);
      if (lost && opener?.isConnected) opener.focus();
    };
  }, [open, within, opener]);
}
