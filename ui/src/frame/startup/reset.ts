// "Clear App Storage": every cache, every local-storage entry, then a reload.
import { channelCache } from "../../data/cache/channel-cache";
import { contentCache } from "../../data/cache/content-cache";
import { stopPersistingAppStore } from "../../state/app-store";

type ResetStep = () => Promise<unknown> | unknown;
const steps: { name: string; run: ResetStep }[] = [
  { name: "the channel cache", run: () => channelCache.clearAll() },
  { name: "the legacy content cache", run: () => contentCache.clearAllContent() },
];

/** Areas that keep data elsewhere (the guide store, its files, the EPG memory store) add their clearing here. */
export function registerResetStep(name: string, run: ResetStep): void {
  steps.push({ name, run });
}

export async function resetAppStorage(reload: () => void = () => window.location.reload()): Promise<void> {
  await stopPersistingAppStore();
  for (const step of steps) {
    try {
      await step.run();
    } catch (error) {
      console.error(`[Storage] Failed to clear ${step.name}:`, error);
    }
  }
  window.localStorage.clear();
  reload();
}
