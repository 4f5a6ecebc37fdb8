// Addresses of an Xtream panel. User name and password are percent-encoded
// in every address (as the core does), so that characters such as "&", "#"
// or "/" in a password reach the panel intact.

export interface XtreamCredentials {
  server: string;
  username: string;
  password: string;
}

const enc = encodeURIComponent;

/** A source's account as it stands (blank where a field is missing: such a client fails "Not authenticated"). */
export const accountOf = (source: { server?: string; username?: string; password?: string }): XtreamCredentials => ({
  server: source.server ?? "",
  username: source.username ?? "",
  password: source.password ?? "",
});

export function playerApiUrl(c: XtreamCredentials, action = ""): string {
  return `${c.server}/player_api.php?username=${enc(c.username)}&password=${enc(c.password)}${action}`;
}

export function xmltvUrl(c: XtreamCredentials): string {
  return `${c.server}/xmltv.php?username=${enc(c.username)}&password=${enc(c.password)}`;
}

function streamUrl(kind: string, c: XtreamCredentials, id: string | number, extension: string): string {
  return `${c.server}/${kind}/${enc(c.username)}/${enc(c.password)}/${id}.${extension}`;
}

export const liveStreamUrl = (c: XtreamCredentials, streamId: string | number, extension = "ts") =>
  streamUrl("live", c, streamId, extension);
export const vodStreamUrl = (c: XtreamCredentials, streamId: string | number, extension = "mp4") =>
  streamUrl("movie", c, streamId, extension);
export const seriesStreamUrl = (c: XtreamCredentials, episodeId: string | number, extension = "mp4") =>
  streamUrl("series", c, episodeId, extension);

/** The text with the password (plain or encoded) and any password parameter shown as "***". */
export function maskPassword(text: string, password?: string): string {
  let masked = text.replace(/([?&]password=)[^&#\s]*/gi, "$1***");
  if (password) {
    masked = masked.split(password).join("***");
    const encoded = enc(password);
    if (encoded !== password) masked = masked.split(encoded).join("***");
  }
  return masked;
}

/** Panels send lists as arrays, as objects with numbered keys, or as anything else when empty. */
export function asList<T = Record<string, unknown>>(value: unknown): T[] {
  if (Array.isArray(value)) return value as T[];
  if (value && typeof value === "object") {
    const values = Object.values(value as Record<string, unknown>);
    if (values.length > 0 && values.every((v) => v !== null && typeof v === "object")) return values as T[];
  }
  return [];
}
