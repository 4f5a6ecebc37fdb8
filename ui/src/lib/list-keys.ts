// Which item of a list the arrow, Home and End keys make the active one.
// Page Up and Page Down are not list keys here: the application gives them
// to channel changes everywhere.

/**
 * The index `key` moves the active item to, from `at` (-1: none yet) in a
 * list of `count` items; null when the key does not move it. The ends hold:
 * arrows stop at the first and the last item.
 */
export function listKeyTarget(key: string, at: number, count: number): number | null {
  if (count <= 0) return null;
  const from = Math.min(at, count - 1);
  switch (key) {
    case "ArrowDown":
      return from < 0 ? 0 : Math.min(count - 1, from + 1);
    case "ArrowUp":
      return from < 0 ? 0 : Math.max(0, from - 1);
    case "Home":
      return 0;
    case "End":
      return count - 1;
    default:
      return null;
  }
}

/** Enter and Space choose the active item of a list. */
export const isChooseKey = (key: string) => key === "Enter" || key === " ";
