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

/**
 * The radio an arrow, Home or End key checks in a group of `count`, from the
 * one at `at`; arrows wrap round as radio groups do. Null for other keys.
 */
export function radioKeyTarget(key: string, at: number, count: number): number | null {
  if (count <= 0) return null;
  switch (key) {
    case "ArrowRight":
    case "ArrowDown":
      return (at + 1) % count;
    case "ArrowLeft":
    case "ArrowUp":
      return (at - 1 + count) % count;
    case "Home":
      return 0;
    case "End":
      return count - 1;
    default:
      return null;
  }
}
