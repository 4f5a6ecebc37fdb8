// A group of radio buttons with one tab stop: the checked radio (else the
// first) is in the tab order, and the arrow keys check and focus the next or
// previous one, as a native radio group does.
import type { KeyboardEvent } from "react";
import { radioKeyTarget } from "../../lib/list-keys";

export interface RadioGroupKeys {
  /** Goes on the element with role="radiogroup". */
  onKeyDown(event: KeyboardEvent<HTMLElement>): void;
  /** The tabIndex of the radio at `index`. */
  tabIndexOf(index: number): number;
}

/** `checked` is the index of the checked radio (-1: none); `choose` checks another. */
export function useRadioGroup(checked: number, choose: (index: number) => void): RadioGroupKeys {
  const onKeyDown = (event: KeyboardEvent<HTMLElement>) => {
    if (event.ctrlKey || event.altKey || event.metaKey) return;
    const radios = Array.from(event.currentTarget.querySelectorAll<HTMLElement>("[role=radio]"));
    const at = radios.indexOf(event.target as HTMLElement);
    if (at < 0) return;
    const target = radioKeyTarget(event.key, at, radios.length);
    if (target === null || radios[target].matches(":disabled")) return;
    event.preventDefault();
    radios[target].focus();
    choose(target);
  };
  const tabIndexOf = (index: number) => (index === Math.max(0, checked) ? 0 : -1);
  return { onKeyDown, tabIndexOf };
}
