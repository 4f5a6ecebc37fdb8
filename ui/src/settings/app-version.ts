import { app } from "../shell";

export const FALLBACK_VERSION = "1.0.64";

/** The application's version, or the fallback when the shell cannot tell. */
export async function appVersion(): Promise<string> {
  try {
    const version = await app.version();
    return typeof version === "string" && version ? version : FALLBACK_VERSION;
  } catch {
    return FALLBACK_VERSION;
  }
}
