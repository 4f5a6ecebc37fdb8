// Services that other areas provide to the frame and the settings view: the
// guide store, the reminders and the update check. Until an area registers
// its implementation, the frame runs with these quiet defaults.

export interface TriggeredReminder {
  id: number | string;
  programTitle: string;
  channelName: string;
  startTime: number;
}

export interface StoredReminder {
  id: number;
  programTitle: string;
  channelName: string;
  startTime: number;
  notified?: boolean;
}

export interface FrameIntegrations {
  /** Checks for a new version once and writes the store's update info. */
  checkForUpdates(): Promise<void>;
  reminderService: {
    start(onReminder: (reminder: TriggeredReminder) => void): void | Promise<void>;
    stop(): void;
  };
  reminderStore: {
    all(): Promise<StoredReminder[]>;
    remove(id: number): Promise<void>;
  };
  guide: {
    /** Starts the automatic guide refresh; returns its stop function. */
    startAutoRefresh(): () => void;
    deletePlaylistData(playlistId: string): Promise<void>;
    deletePlaylistFiles(playlistId: string): Promise<void>;
    clearMemory(): void;
  };
}

const integrations: FrameIntegrations = {
  checkForUpdates: async () => {},
  reminderService: { start: () => {}, stop: () => {} },
  reminderStore: { all: async () => [], remove: async () => {} },
  guide: {
    startAutoRefresh: () => () => {},
    deletePlaylistData: async () => {},
    deletePlaylistFiles: async () => {},
    clearMemory: () => {},
  },
};

export function frameIntegrations(): FrameIntegrations {
  return integrations;
}

/** Replaces some of the integrations (each area registers its own at start). */
export function registerFrameIntegrations(changes: Partial<FrameIntegrations>): void {
  Object.assign(integrations, changes);
}
