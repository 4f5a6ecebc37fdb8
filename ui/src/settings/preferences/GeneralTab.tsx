import { useEffect, useState } from "react";
import { Loader2, RefreshCw, Trash2 } from "lucide-react";
import { ConfirmDialog } from "../../components/dialog/ConfirmDialog";
import { Modal } from "../../components/dialog/Modal";
import { reloadAtHome, resetAppStorage } from "../../frame/startup/reset";
import { showToast } from "../../frame/toasts/toast";
import { autostart } from "../../shell";
import { appStore, useAppStore, useSettings } from "../../state/app-store";
import type { Playlist } from "../../state/types";
import { lastRefreshText, nextRefreshAt } from "./refresh-status";
import { SelectRow, SwitchRow, Row, TabHead, type Choice } from "./rows";
import "./preferences.css";

const REFRESH_HOURS: Choice<number>[] = [
  [1, "Every hour"],
  [6, "Every 6 hours"],
  [12, "Every 12 hours"],
  [24, "Daily"],
  [48, "Every 2 days"],
  [72, "Every 3 days"],
];
// The interface exists in English only: nothing else is offered.
const LANGUAGES: Choice<string>[] = [["en", "English"]];

/** The stored switch follows the real start-with-system entry each time the tab is shown. */
function useAutostartInStep(): void {
  useEffect(() => {
    let current = true;
    autostart
      .isEnabled()
      .then((on) => {
        if (current && appStore.getState().settings.autoStart !== on) {
          appStore.getState().updateSettings({ autoStart: on });
        }
      })
      .catch((error) => console.error("[Settings] Failed to read auto-start:", error));
    return () => {
      current = false;
    };
  }, []);
}

async function toggleAutostart(on: boolean): Promise<void> {
  try {
    await (on ? autostart.enable() : autostart.disable());
    appStore.getState().updateSettings({ autoStart: on });
  } catch (error) {
    console.error("Failed to toggle auto-start:", error);
  }
}

function RefreshStatus({ playlist, intervalHours }: { playlist: Playlist; intervalHours: number }) {
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    const timer = setInterval(() => setNow(Date.now()), 30_000);
    return () => clearInterval(timer);
  }, []);
  const next = nextRefreshAt(playlist.lastRefreshed, intervalHours, now);
  return (
    <div className="guide-card" data-testid="refresh-status">
      <h3>
        <RefreshCw size={16} /> Playlist Refresh Status
      </h3>
      <p>
        Active playlist: <strong>{playlist.name}</strong>
      </p>
      <div className="refresh-status__grid">
        <div>
          <span className="refresh-status__label">Last Refresh</span>
          <span data-testid="last-refresh">{lastRefreshText(playlist.lastRefreshed, now)}</span>
          {playlist.lastRefreshed && Number.isFinite(Date.parse(playlist.lastRefreshed)) && (
            <small>{new Date(playlist.lastRefreshed).toLocaleString()}</small>
          )}
        </div>
        <div>
          <span className="refresh-status__label">Next Refresh</span>
          <span data-testid="next-refresh">{next ? next.toLocaleString() : "Pending (on next app launch)"}</span>
        </div>
      </div>
    </div>
  );
}

/** What Clear Storage could not clear, named; the stored state is gone, so closing reloads. */
function NotClearedDialog({ names, onClose }: { names: string[]; onClose: () => void }) {
  return (
    <Modal
      title="Clear App Storage"
      onClose={onClose}
      testId="storage-not-cleared"
      footer={
        <button type="button" className="btn btn--primary" onClick={onClose}>
          Reload
        </button>
      }
    >
      <p role="alert">Failed to clear some data. Please try restarting the app.</p>
      <p>Not cleared: {names.join(", ")}.</p>
    </Modal>
  );
}

export function GeneralTab({ reload = reloadAtHome }: { reload?: () => void } = {}) {
  const settings = useSettings();
  const updateSettings = useAppStore((s) => s.updateSettings);
  const playlist = useAppStore((s) => s.getActivePlaylist());
  const [asking, setAsking] = useState(false);
  const [clearing, setClearing] = useState(false);
  const [notCleared, setNotCleared] = useState<string[] | null>(null);
  useAutostartInStep();

  const clearStorage = async () => {
    setClearing(true);
    try {
      const failed = await resetAppStorage();
      if (failed.length === 0) reload();
      else setNotCleared(failed);
    } catch (error) {
      console.error("[Settings] Failed to clear storage:", error);
      showToast({
        title: "Clear Storage",
        message: "Failed to clear some data. Please try restarting the app.",
        type: "error",
      });
      setClearing(false);
    }
  };

  return (
    <section className="settings-section" data-testid="general-tab">
      <TabHead title="General Settings" description="Configure application behavior" />
      <SwitchRow
        title="Auto-start on system boot"
        description="Launch KestroIPT when your computer starts"
        checked={settings.autoStart}
        onChange={(on) => void toggleAutostart(on)}
      />
      <SwitchRow
        title="Minimize to tray"
        description="Keep the app running in the system tray when closed"
        checked={settings.minimizeToTray}
        onChange={(on) => updateSettings({ minimizeToTray: on })}
      />
      <SwitchRow
        title="Check for updates"
        description="Automatically check for app updates"
        checked={settings.checkUpdates}
        onChange={(on) => updateSettings({ checkUpdates: on })}
      />
      <SelectRow
        title="Playlist Auto-refresh"
        description="Automatically update playlist content"
        value={settings.playlistRefreshInterval}
        choices={REFRESH_HOURS}
        onChange={(hours) => updateSettings({ playlistRefreshInterval: hours })}
      />
      {playlist && <RefreshStatus playlist={playlist} intervalHours={settings.playlistRefreshInterval} />}
      <SelectRow
        title="Language"
        description="Select your preferred language"
        value={LANGUAGES.some(([code]) => code === settings.language) ? settings.language : "en"}
        choices={LANGUAGES}
        onChange={(language) => updateSettings({ language })}
      />
      <Row title="Clear App Storage" description="Fix storage issues by clearing cache and resetting app data">
        <button type="button" className="btn btn--danger" disabled={clearing} onClick={() => setAsking(true)}>
          {clearing ? <Loader2 size={16} className="spin" /> : <Trash2 size={16} />}
          Clear Storage
        </button>
      </Row>
      <ConfirmDialog
        isOpen={asking}
        title="Clear App Storage"
        message="This will clear all app data and reload. Continue?"
        confirmText="Clear Storage"
        variant="danger"
        onConfirm={() => void clearStorage()}
        onClose={() => setAsking(false)}
      />
      {notCleared && <NotClearedDialog names={notCleared} onClose={reload} />}
    </section>
  );
}
