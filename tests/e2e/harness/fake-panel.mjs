// Starts the fake panel (tests/fake_panel) on a free port for one test file.
import { spawn } from "node:child_process";
import { existsSync } from "node:fs";
import { join } from "node:path";
import { createInterface } from "node:readline";
import { repoRoot } from "./index.mjs";

// The shared samples sit beside the clone (a worktree may sit one level deeper).
export const sharedData = [join(repoRoot, "../shared/data"), join(repoRoot, "../../shared/data")].find((d) =>
  existsSync(d),
);

/**
 * `media`: serve the generated audio/video streams too. `updateDir`: act as
 * the update server with that folder's files (tests/fake_panel/README.md,
 * "Updates"). The result has the
 * panel's `url`, the `paths` it was asked for since the last `reset`, and `stop`.
 */
export async function startPanel({ media = false, updateDir } = {}) {
  const args = [join(repoRoot, "tests/fake_panel/server.py"), "--exit-on-stdin-close"];
  if (media) args.push("--media");
  if (updateDir) args.push("--update-dir", updateDir);
  args.push("--data-dir", sharedData);
  const proc = spawn("python3", args, { stdio: ["pipe", "pipe", "inherit"] });
  const line = await new Promise((resolve, reject) => {
    createInterface({ input: proc.stdout }).once("line", resolve);
    proc.once("exit", () => reject(new Error("fake panel ended")));
  });
  const url = `http://127.0.0.1:${JSON.parse(line).port}`;
  const paths = async () => (await (await fetch(`${url}/__requests`)).json()).map((r) => r.path);
  return { url, paths, reset: () => fetch(`${url}/__reset`), stop: () => proc.kill() };
}
