import { useCallback, useEffect, useRef, useState, type RefObject } from "react";
import { useReturnFocus } from "../../components/focus/use-return-focus";

/** Closes a menu on a mouse press outside it, or on Escape. */
export function useDismiss(ref: RefObject<HTMLElement | null>, open: boolean, close: () => void): void {
  useEffect(() => {
    if (!open) return;
    const onPress = (event: MouseEvent) => {
      if (ref.current && !ref.current.contains(event.target as Node)) close();
    };
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") close();
    };
    document.addEventListener("mousedown", onPress);
    document.addEventListener("keydown", onKey);
    return () => {
      document.removeEventListener("mousedown", onPress);
      document.removeEventListener("keydown", onKey);
    };
  }, [ref, open, close]);
}

/** A header menu's open state, closed again by useDismiss; `root` goes on the menu's outer element. */
export function useMenuState() {
  const [open, setOpen] = useState(false);
  const root = useRef<HTMLDivElement>(null);
  const close = useCallback(() => setOpen(false), []);
  const toggle = useCallback(() => setOpen((v) => !v), []);
  useDismiss(root, open, close);
  useReturnFocus(open, root);
  return { open, root, close, toggle };
}
