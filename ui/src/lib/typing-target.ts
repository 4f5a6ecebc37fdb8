// Keys typed while such an element has the focus belong to it, not to the
// application's shortcuts.
/** Whether the element takes typed text (keys then belong to it). */
export function isTypingTarget(element: EventTarget | null): boolean {
  if (!(element instanceof HTMLElement)) return false;
  if (element.isContentEditable) return true;
  const tag = element.tagName;
  if (tag === "TEXTAREA" || tag === "SELECT") return true;
  if (tag !== "INPUT") return false;
  const type = (element as HTMLInputElement).type;
  // A slider keeps its arrow keys.
  return !["button", "checkbox", "radio", "submit", "reset", "color", "file"].includes(type);
}
