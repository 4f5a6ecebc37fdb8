// Real-world samples kept outside the repository, beside the clone
// (../shared/data from the repository root; a worktree may sit one level deeper).
import { existsSync, readFileSync } from "node:fs";
import { resolve } from "node:path";

const repoRoot = resolve(process.cwd(), "..");

export function sharedDataPath(relative: string): string {
  for (const base of [resolve(repoRoot, "../shared/data"), resolve(repoRoot, "../../shared/data")]) {
    const path = resolve(base, relative);
    if (existsSync(path)) return path;
  }
  throw new Error(`sample ${relative} not found beside the repository`);
}

export function readSample(relative: string): string {
  return readFileSync(sharedDataPath(relative), "utf8");
}
