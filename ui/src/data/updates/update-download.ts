// Downloading the offered installer and handing it to the system. The core
// chooses where the file goes, checks its signature (deleting a file that
// fails) and opens only that file; nothing here installs anything by itself.
import { app, updates } from "../../shell";

export interface DownloadSteps {
  /** The percentage received so far. */
  progress(percent: number): void;
  /** Asks the user; true to go on. */
  confirm(message: string): Promise<boolean>;
  /** Tells the user something and waits until it is read. */
  tell(message: string): Promise<void>;
  /** Pauses between showing 100 % and asking. */
  wait(ms: number): Promise<void>;
}

const CLOSE_AND_REOPEN_QUESTION = [
  "✅ Download complete!",
  "",
  "The update will now be installed. The app will close and reopen automatically.",
  "",
  "Click OK to install now.",
].join("\n");

// On Linux the package manager installs while the app runs; the user restarts it afterwards.
export const PACKAGE_QUESTION = [
  "✅ Download complete!",
  "",
  "The package's signature has been checked. It will now open in your software installer.",
  "",
  "Click OK to open it now.",
].join("\n");

export const PACKAGE_OPENED = [
  "Please:",
  "1. Install the update in your software installer",
  "2. Restart KestroIPT once it is installed",
].join("\n");

const DISK_IMAGE_OPENED = [
  "Please:",
  "1. Drag KestroIPT to Applications folder (replacing old version)",
  "2. Relaunch the app",
  "",
  "The app will now close.",
].join("\n");

/** The confirmation asked once the file is there. */
export const confirmationFor = (path: string) => (path.endsWith(".deb") ? PACKAGE_QUESTION : CLOSE_AND_REOPEN_QUESTION);

/** The text of a failed download: the error's message, the core's text, or "Download failed". */
export function downloadFailureText(error: unknown): string {
  if (error instanceof Error && error.message) return error.message;
  if (typeof error === "string" && error) return error;
  return "Download failed";
}

/** Downloads `url`, asks, and hands the file over. Rejects with the failure; a declined question keeps the file. */
export async function downloadAndHandOver(url: string, steps: DownloadSteps): Promise<void> {
  const stop = updates.onProgress((percent) => steps.progress(percent));
  let path: string;
  try {
    path = await updates.download(url);
  } finally {
    stop();
  }
  steps.progress(100);
  await steps.wait(1000);
  if (!(await steps.confirm(confirmationFor(path)))) return;
  // The core hands the checked file to the system's opener: the package goes
  // to the user's software installer, which asks for any rights it needs.
  if (path.endsWith(".deb")) {
    await updates.open();
    await steps.tell(PACKAGE_OPENED);
  } else if (path.endsWith(".dmg")) {
    await updates.open();
    await steps.tell(DISK_IMAGE_OPENED);
    await app.exit(0);
  } else if (path.endsWith(".exe")) {
    await updates.open();
    await steps.tell("Update installed! The app will now restart.");
    await app.relaunch();
  }
}
