// A view that leaves locked content out asks the header's lock for the PIN.
export const PARENTAL_UNLOCK_EVENT = "parental-unlock-request";

export function requestParentalUnlock(): void {
  window.dispatchEvent(new Event(PARENTAL_UNLOCK_EVENT));
}
