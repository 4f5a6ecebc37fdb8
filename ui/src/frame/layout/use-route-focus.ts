// After a route change the old view's focused element is gone and focus
// would fall to the page body; it goes to the new view's heading instead,
// which also tells a screen reader where it now is.
import { useEffect, useRef, type RefObject } from "react";
import { useLocation } from "react-router-dom";

/**
 * Where focus lands in a freshly shown view: an element the view marks with
 * data-route-focus, else its main heading, else its main region. A heading
 * drawn only for screen readers is passed over: focus on it could not be
 * seen. Headings and regions get tabindex -1 so they can take focus without
 * joining the Tab order.
 */
export function routeFocusTarget(view: HTMLElement): HTMLElement | null {
  const main = view.querySelector<HTMLElement>("main, [role=main]");
  const heading = "h1:not(.visually-hidden)";
  const target =
    view.querySelector<HTMLElement>("[data-route-focus]") ??
    main?.querySelector<HTMLElement>(heading) ??
    view.querySelector<HTMLElement>(heading) ??
    main;
  if (target && !target.hasAttribute("tabindex")) target.tabIndex = -1;
  return target;
}

/** Moves focus into the view under `view` on every route change (not on the first one). */
export function useRouteFocus(view: RefObject<HTMLElement | null>): void {
  const { pathname } = useLocation();
  const shown = useRef<string | null>(null);
  useEffect(() => {
    const first = shown.current === null;
    shown.current = pathname;
    if (first || !view.current) return;
    routeFocusTarget(view.current)?.focus({ preventScroll: true });
  }, [pathname, view]);
}
