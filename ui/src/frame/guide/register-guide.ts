// The guide area's part in the frame: the automatic refresh, the reminders,
// the clean-up when a source goes, and the steps of a full reset.
import { deleteAllGuideFiles, deletePlaylistGuideFiles } from "../../data/guide/guide-files";
import { guideStore } from "../../data/guide/guide-store";
import { reminderService } from "../../data/guide/reminder-service";
import { appStore } from "../../state/app-store";
import { epgMemory } from "../../state/epg-memory";
import { registerFrameIntegrations } from "../integrations";
import { registerResetStep } from "../startup/reset";
import { startGuideAutoRefresh } from "./auto-refresh";

let registered = false;

export function registerGuideServices(): void {
  if (registered) return;
  registered = true;
  registerFrameIntegrations({
    reminderService: {
      start: (onReminder) => reminderService.start(onReminder),
      stop: () => reminderService.stop(),
    },
    reminderStore: {
      all: () => reminderService.allReminders(),
      remove: (id) => reminderService.removeReminder(id),
    },
    guide: {
      startAutoRefresh: () => startGuideAutoRefresh({ store: appStore }),
      deletePlaylistData: (playlistId) => guideStore.deletePlaylist(playlistId),
      deletePlaylistFiles: (playlistId) => deletePlaylistGuideFiles(playlistId),
      clearMemory: () => epgMemory.getState().clearAllCache(),
    },
  });
  registerResetStep("the guide store", () => guideStore.clearAll());
  registerResetStep("the guide files", () => deleteAllGuideFiles());
  registerResetStep("the EPG memory store", () => epgMemory.getState().clearAllCache());
}
