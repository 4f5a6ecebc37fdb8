/** A loosely typed field as text: "" for a missing value, else its string form. */
export const text = (value: unknown): string => (value === undefined || value === null ? "" : String(value));
