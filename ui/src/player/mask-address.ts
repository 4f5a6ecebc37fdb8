// Addresses in log lines carry the account password masked.
const CONTENT_MARKERS = ["/live/", "/movie/", "/series/", "/timeshift/"];

export function maskAddress(address: string): string {
  let masked = address.replace(/([?&]password=)[^&#]*/gi, "$1***");
  for (const marker of CONTENT_MARKERS) {
    const at = masked.indexOf(marker);
    if (at < 0) continue;
    const start = at + marker.length;
    const userEnd = masked.indexOf("/", start);
    if (userEnd < 0) break;
    const passwordEnd = masked.slice(userEnd + 1).search(/[/?#]/);
    if (passwordEnd < 0) break; // no segment after the password: nothing to hide
    masked = masked.slice(0, userEnd + 1) + "***" + masked.slice(userEnd + 1 + passwordEnd);
    break;
  }
  return masked;
}
