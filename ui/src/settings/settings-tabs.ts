// The tabs of the settings view and which one opens first.

export const SETTINGS_TABS = [
  { id: "playlists", label: "Playlists" },
  { id: "content", label: "Content Filters" },
  { id: "parental", label: "Parental Control" },
  { id: "epg", label: "TV Guide" },
  { id: "general", label: "General" },
  { id: "player", label: "Player" },
  { id: "appearance", label: "Appearance" },
  { id: "services", label: "Services" },
  { id: "updates", label: "Updates" },
] as const;

export type SettingsTabId = (typeof SETTINGS_TABS)[number]["id"];

export const SETTINGS_TAB_KEY = "settings_tab";

const isTabId = (value: string | null): value is SettingsTabId => SETTINGS_TABS.some((t) => t.id === value);

/** "updates" when asked for; else a tab another page left in storage; else "playlists". */
export function initialSettingsTab(openUpdatesTab: boolean, storage: Storage): SettingsTabId {
  if (openUpdatesTab) return "updates";
  const stored = storage.getItem(SETTINGS_TAB_KEY);
  return isTabId(stored) ? stored : "playlists";
}

/** A tab left in storage is used once. */
export function forgetStoredTab(storage: Storage): void {
  if (isTabId(storage.getItem(SETTINGS_TAB_KEY))) storage.removeItem(SETTINGS_TAB_KEY);
}
