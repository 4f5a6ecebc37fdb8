// The parental lock's entry rules and the adult keywords of "Auto-Lock".

export const PIN_MESSAGES = {
  notFourDigits: "PIN must be 4 digits",
  mismatch: "PINs do not match",
  incorrect: "Incorrect PIN",
} as const;

/** Exactly four decimal digits: no sign, exponent, space or other numeral. */
export const isValidPin = (pin: string): boolean => /^[0-9]{4}$/.test(pin);

/** Why a new PIN and its confirmation cannot be set, or null. */
export function newPinProblem(pin: string, confirmation: string): string | null {
  if (!isValidPin(pin)) return PIN_MESSAGES.notFourDigits;
  if (pin !== confirmation) return PIN_MESSAGES.mismatch;
  return null;
}

export const ADULT_KEYWORDS = ["adult", "xxx", "porn", "sex", "18+", "uncensored", "erotic"] as const;

export const isAdultName = (name: string): boolean => {
  const lower = name.toLowerCase();
  return ADULT_KEYWORDS.some((k) => lower.includes(k));
};

/** Ids of listed categories with an adult name that are not locked yet. */
export function autoLockIds(categories: readonly { id: string; name: string }[], locked: readonly string[]): string[] {
  return categories.filter((c) => !locked.includes(c.id) && isAdultName(c.name)).map((c) => c.id);
}

export const autoLockReport = (count: number) => `Locked ${count} new categories containing adult keywords.`;
