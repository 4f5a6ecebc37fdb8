// The active item of a list with one tab stop: where the arrow keys moved it,
// else the selected item. A new selection starts it again from there.
//
// The restart happens while the new selection is drawn. Done in an effect,
// it ran after the drawing and undid a key pressed in between (a busy page
// lost the arrow pressed right after a category was auto-selected).
import { useState } from "react";

export interface ListCursor {
  /** Index of the active item; -1 for an empty list. */
  active: number;
  /** The arrows (or a click) made the item at `index` the active one. */
  moveTo(index: number): void;
}

/**
 * `selectedAt` is the selected item's index (-1: none); `selection` names the
 * selection (and whatever else starts the cursor again, such as a search).
 */
export function useListCursor(count: number, selectedAt: number, selection: string): ListCursor {
  const [cursor, setCursor] = useState<number | null>(null);
  const [cursorSelection, setCursorSelection] = useState(selection);
  let moved = cursor;
  if (cursorSelection !== selection) {
    setCursorSelection(selection);
    setCursor(null);
    moved = null;
  }
  const active = count === 0 ? -1 : Math.min(moved ?? Math.max(0, selectedAt), count - 1);
  return { active, moveTo: setCursor };
}
