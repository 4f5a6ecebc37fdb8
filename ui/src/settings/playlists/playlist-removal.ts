// Removing a source from the settings view: the guide's data first, then the
// caches and the store (each step logged, none stopping the next).
import { removeSource, type CleanupStep } from "../../data/sources/remove-source";
import { frameIntegrations } from "../../frame/integrations";
import { appStore } from "../../state/app-store";

export function guideCleanupSteps(): CleanupStep[] {
  const guide = frameIntegrations().guide;
  return [
    { name: "guide store", run: (id) => guide.deletePlaylistData(id) },
    { name: "guide files", run: (id) => guide.deletePlaylistFiles(id) },
    { name: "EPG memory store", run: () => guide.clearMemory() },
  ];
}

export function deletePlaylist(playlistId: string): Promise<void> {
  return removeSource(playlistId, { before: guideCleanupSteps(), store: appStore });
}
