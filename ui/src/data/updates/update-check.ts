// The update check: which release is offered, which of its files fits this
// machine, and the check itself (the release list read through the core,
// since the update server need not send cross-origin headers).
import { app, httpGet, updates } from "../../shell";
import type { UpdateInfo } from "../../state/types";

export interface ReleaseAsset {
  name?: string;
  browser_download_url?: string;
}

export interface Release {
  tag_name?: string;
  body?: string | null;
  assets?: ReleaseAsset[];
}

/** The tag with one leading "v" removed. */
export const releaseVersion = (tag: string) => (tag.startsWith("v") ? tag.slice(1) : tag);

/** Any other version text is offered, an older one too: releases are not ordered, only compared. */
export const isOffered = (latest: string, current: string) => latest !== current;

/** The installer's file name for a platform and processor as the shell names them; "" when none is built for it. */
export function installerAssetName(platform: string, arch: string, version: string): string {
  if (platform === "darwin") return `KestroIPT_${version}_${arch === "aarch64" ? "AppleSilicon" : "Intel"}.dmg`;
  if (platform === "win32") return `KestroIPT_${version}_x64-setup.exe`;
  if (platform === "linux" && arch === "x86_64") return `KestroIPT_${version}_amd64.deb`;
  if (platform === "linux" && arch === "aarch64") return `KestroIPT_${version}_arm64.deb`;
  return "";
}

/** The download address of the asset with exactly that name; "" when there is none. */
export function assetUrl(assets: ReleaseAsset[] | undefined, name: string): string {
  if (!name) return "";
  return assets?.find((a) => a.name === name)?.browser_download_url ?? "";
}

export const NO_RELEASE_NOTES = "No release notes available";

/** A failure the silent start-up check keeps to itself. */
export class QuietUpdateError extends Error {}

export type UpdateCheckResult = { kind: "available"; info: UpdateInfo } | { kind: "latest"; version: string };

export async function checkForUpdate(now: () => Date = () => new Date()): Promise<UpdateCheckResult> {
  const currentVersion = await app.version();
  const answer = await httpGet(await updates.releasesUrl(), 30000);
  if (answer.status !== 200) throw new QuietUpdateError("Failed to fetch releases");
  const releases: unknown = answer.body.trim() ? JSON.parse(answer.body) : [];
  if (!Array.isArray(releases) || releases.length === 0) throw new QuietUpdateError("No releases found");
  const release = releases[0] as Release;
  const latestVersion = releaseVersion(String(release.tag_name ?? ""));
  if (!isOffered(latestVersion, currentVersion)) return { kind: "latest", version: currentVersion };
  const { platform, arch } = await app.platformInfo();
  return {
    kind: "available",
    info: {
      available: true,
      latestVersion,
      currentVersion,
      releaseNotes: release.body || NO_RELEASE_NOTES,
      downloadUrl: assetUrl(release.assets, installerAssetName(platform, arch, latestVersion)),
      checkedAt: now().toISOString(),
    },
  };
}

/** The silent check at start-up: sets the update info when another version exists. */
export async function checkForUpdatesAtStart(setUpdateInfo: (info: UpdateInfo) => void): Promise<void> {
  try {
    const result = await checkForUpdate();
    if (result.kind === "available") setUpdateInfo(result.info);
  } catch (error) {
    if (error instanceof QuietUpdateError) return;
    console.error("[Updates] Update check failed:", error);
  }
}

/** What the settings page shows for a failed check. */
export function checkFailureText(error: unknown): string {
  if (error instanceof Error && error.message) return error.message;
  if (typeof error === "string" && error) return error;
  return "Failed to check for updates";
}
