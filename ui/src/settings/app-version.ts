import { APP_VERSION } from "../config/build-settings";
import { app } from "../shell";

/** The application's version, or the build's own when the shell cannot tell. */
export async function appVersion(): Promise<string> {
  try {
    const version = await app.version();
    return typeof version === "string" && version ? version : APP_VERSION;
  } catch {
    return APP_VERSION;
  }
}
