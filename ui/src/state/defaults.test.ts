import { describe, expect, it } from "vitest";
import { shouldCheckForUpdatesAtStart } from "./defaults";
import type { Settings } from "./types";

describe("the update check at start", () => {
  it.each<[Partial<Settings> | undefined, boolean]>([
    [{ checkUpdates: true }, true],
    [{ checkUpdates: false }, false],
    [{ theme: "dark" }, true], // stored by a version without the key
    [undefined, true],
  ])("%j → %s", (settings, check) => expect(shouldCheckForUpdatesAtStart(settings)).toBe(check));
});
