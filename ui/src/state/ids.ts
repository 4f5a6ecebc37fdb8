/** A new record id: a random UUID, or time and randomness in base 36 where none is available. */
export function newId(): string {
  const uuid = globalThis.crypto?.randomUUID;
  if (typeof uuid === "function") return uuid.call(globalThis.crypto);
  return Date.now().toString(36) + Math.random().toString(36).substring(2);
}
