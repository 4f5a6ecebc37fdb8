import { useEffect, useEffectEvent, useRef, useState } from "react";
import { Lightbulb, Loader2, RefreshCw, Trash2 } from "lucide-react";
import { ConfirmDialog } from "../../components/dialog/ConfirmDialog";
import type { DownloadProgress } from "../../data/guide/download-full-epg";
import { deleteOldGuideDatabases } from "../../frame/startup/old-caches";
import { frameIntegrations } from "../../frame/integrations";
import { showToast } from "../../frame/toasts/toast";
import { dialogs } from "../../shell";
import { appStore, useAppStore } from "../../state/app-store";
import type { Settings } from "../../state/types";
import { EpgDownloadDialog } from "./EpgDownloadDialog";
import { GuideChoiceForName } from "./GuideChoiceForName";
import { offeredCategoryNames } from "./guide-categories";
import {
  UPDATE_QUESTION,
  UPDATE_QUESTION_TITLE,
  guideUpdateProblem,
  runGuideUpdate,
  updateFailureText,
} from "./guide-update";
import "./guide-settings.css";

type Choice = [number, string];
const AUTO_REFRESH_HOURS: Choice[] = [
  [0, "Never (Manual only)"],
  [12, "Every 12 hours"],
  [24, "Every 24 hours (Daily)"],
  [48, "Every 48 hours (2 days)"],
  [168, "Every 7 days (Weekly)"],
];
const REAUTH_HOURS: Choice[] = [
  [1, "Every hour"],
  [6, "Every 6 hours"],
  [12, "Every 12 hours"],
  [24, "Daily"],
  [48, "Every 2 days"],
  [72, "Every 3 days"],
];
const DAYS: Choice[] = [
  [1, "1 day"],
  [2, "2 days"],
  [3, "3 days (Recommended)"],
  [5, "5 days"],
  [7, "7 days"],
  [14, "14 days"],
];

function SelectRow({
  title,
  description,
  value,
  choices,
  onChange,
}: {
  title: string;
  description: string;
  value: number;
  choices: Choice[];
  onChange: (value: number) => void;
}) {
  return (
    <div className="setting-row">
      <div>
        <h3>{title}</h3>
        <p>{description}</p>
      </div>
      <select className="input" aria-label={title} value={value} onChange={(e) => onChange(Number(e.target.value))}>
        {choices.map(([v, label]) => (
          <option key={v} value={v}>
            {label}
          </option>
        ))}
      </select>
    </div>
  );
}

const localTime = (iso: string) => new Date(iso).toLocaleString();

async function askToUpdate(): Promise<boolean> {
  try {
    return await dialogs.ask(UPDATE_QUESTION, { title: UPDATE_QUESTION_TITLE, kind: "info" });
  } catch {
    return window.confirm(UPDATE_QUESTION);
  }
}

function AutoLoadCategories() {
  const playlist = useAppStore((s) => s.getActivePlaylist());
  const channelCount = useAppStore((s) => s.channels.length);
  const chosen = useAppStore((s) => s.settings.epgAutoLoadCategories);
  const updateSettings = useAppStore((s) => s.updateSettings);
  const [names, setNames] = useState<string[] | null>(null);
  const [showing, setShowing] = useState(false);
  const playlistId = playlist?.id;

  useEffect(() => {
    let current = true;
    const source = appStore.getState().getActivePlaylist();
    setNames(null);
    if (!source) {
      setNames([]);
      return;
    }
    offeredCategoryNames(source)
      .catch((error) => {
        console.error("[Settings] Failed to load categories:", error);
        return [];
      })
      .then((found) => current && setNames(found));
    return () => {
      current = false;
    };
  }, [playlistId, channelCount]);

  const toggle = (name: string) =>
    updateSettings({
      epgAutoLoadCategories: chosen.includes(name) ? chosen.filter((n) => n !== name) : [...chosen, name],
    });

  return (
    <div className="guide-card" data-testid="auto-load-categories">
      <h3>EPG Auto-load Categories</h3>
      <p>
        Select categories to automatically load EPG data when opening TV Guide. Leave empty to only load EPG data after
        downloading from Settings.
      </p>
      <p>
        {chosen.length === 0
          ? "No categories selected (cache-only mode)"
          : `${chosen.length} ${chosen.length === 1 ? "category" : "categories"} selected`}
      </p>
      <button type="button" className="btn btn--ghost" onClick={() => setShowing((s) => !s)}>
        {showing ? "Hide" : "Select"} Categories
      </button>
      {showing && (
        <>
          <div className="chip-row">
            <button
              type="button"
              className="btn btn--ghost"
              onClick={() => updateSettings({ epgAutoLoadCategories: names ?? [] })}
            >
              Select All
            </button>
            <button
              type="button"
              className="btn btn--ghost"
              onClick={() => updateSettings({ epgAutoLoadCategories: [] })}
            >
              Clear All
            </button>
          </div>
          <div className="category-chooser">
            {names === null ? (
              <p>Loading categories...</p>
            ) : names.length === 0 ? (
              <p>No categories available. Add a playlist and load channels first.</p>
            ) : (
              names.map((name) => (
                <label key={name}>
                  <input type="checkbox" checked={chosen.includes(name)} onChange={() => toggle(name)} /> {name}
                </label>
              ))
            )}
          </div>
        </>
      )}
    </div>
  );
}

export function GuideTab({
  onOpenContentFilters,
  updateRequested = false,
  onUpdateStarted,
}: {
  onOpenContentFilters: () => void;
  /** The content manager asked for the update action; it starts once and is acknowledged. */
  updateRequested?: boolean;
  onUpdateStarted?: () => void;
}) {
  const settings = useAppStore((s) => s.settings);
  const updateSettings = useAppStore((s) => s.updateSettings);
  const playlist = useAppStore((s) => s.getActivePlaylist());
  const [progress, setProgress] = useState<DownloadProgress | null>(null);
  const [dialogOpen, setDialogOpen] = useState(false);
  const [withoutGuide, setWithoutGuide] = useState<string[]>([]);
  const [choosingFor, setChoosingFor] = useState<string | null>(null);
  const [confirmClear, setConfirmClear] = useState(false);
  const [clearing, setClearing] = useState(false);
  const download = useRef<AbortController | null>(null);
  useEffect(() => () => download.current?.abort(), []);

  const set =
    <K extends keyof Settings>(key: K) =>
    (value: Settings[K]) =>
      updateSettings({ [key]: value });

  const updateNow = async () => {
    const source = appStore.getState().getActivePlaylist();
    const problem = guideUpdateProblem(source);
    if (problem || !source) {
      showToast({ title: "TV Guide", message: problem ?? "", type: "error" });
      return;
    }
    if (!(await askToUpdate())) return;
    const controller = new AbortController();
    download.current = controller;
    setProgress(null);
    setWithoutGuide([]);
    setDialogOpen(true);
    const result = await runGuideUpdate(source, {
      store: appStore,
      signal: controller.signal,
      onProgress: (p) => !controller.signal.aborted && setProgress(p),
    });
    if (controller.signal.aborted) return;
    setWithoutGuide(result.channelsWithoutGuide);
    const failure = updateFailureText(result);
    if (failure) showToast({ title: "TV Guide", message: failure, type: "error" });
  };

  const startUpdate = useEffectEvent(() => {
    onUpdateStarted?.();
    void updateNow();
  });
  // Effects may run twice for one request (strict mode); the update starts once.
  const started = useRef(false);
  useEffect(() => {
    if (updateRequested && !started.current) startUpdate();
    started.current = updateRequested;
  }, [updateRequested]);

  const cancel = () => {
    download.current?.abort();
    setDialogOpen(false);
  };

  const clearCache = async () => {
    setClearing(true);
    try {
      await deleteOldGuideDatabases();
      const source = appStore.getState().getActivePlaylist();
      const guide = frameIntegrations().guide;
      if (source) {
        for (const [name, step] of [
          ["guide store", () => guide.deletePlaylistData(source.id)],
          ["guide files", () => guide.deletePlaylistFiles(source.id)],
        ] as const) {
          await step().catch((error: unknown) => console.error(`[Settings] Failed to clear the ${name}:`, error));
        }
      }
      guide.clearMemory();
      appStore.getState().setChannels([]);
      showToast({
        title: "TV Guide",
        message: "EPG cache cleared successfully! Fresh data will be loaded next time you open TV Guide.",
        type: "success",
      });
    } catch (error) {
      showToast({
        title: "TV Guide",
        message: `Failed to clear cache: ${error instanceof Error ? error.message : "Unknown error"}`,
        type: "error",
      });
    } finally {
      setClearing(false);
    }
  };

  const m3uWithoutGuide = playlist?.type === "m3u" && !playlist.epgUrl;

  return (
    <section className="settings-section" data-testid="guide-tab">
      <header className="settings-section__head">
        <div>
          <h2>TV Guide Settings</h2>
          <p>Configure EPG and TV Guide behavior</p>
        </div>
      </header>
      <SelectRow
        title="EPG Auto-Refresh Interval"
        description="How often to automatically update TV guide data. Choose 'Never' to only refresh manually."
        value={settings.epgRefreshIntervalHours ?? 0}
        choices={AUTO_REFRESH_HOURS}
        onChange={set("epgRefreshIntervalHours")}
      />
      {playlist && (
        <div className="guide-card" data-testid="guide-status">
          <h3>EPG Status</h3>
          <p>
            {playlist.lastEpgRefresh
              ? `Last refreshed: ${localTime(playlist.lastEpgRefresh)}`
              : playlist.epgLastUpdated
                ? `Last updated: ${localTime(playlist.epgLastUpdated)}`
                : "EPG data has never been downloaded for this playlist"}
          </p>
          <div>
            <button
              type="button"
              className="btn btn--primary"
              disabled={m3uWithoutGuide}
              onClick={() => void updateNow()}
            >
              <RefreshCw size={16} /> Update Now
            </button>
            <p className="field__hint">
              {m3uWithoutGuide ? "Add an EPG URL in playlist settings first" : "Download latest EPG data"}
            </p>
          </div>
          <h3>Playlist Status</h3>
          <p>
            {playlist.lastRefreshed
              ? `Last refreshed: ${localTime(playlist.lastRefreshed)}`
              : "Playlist has never been auto-refreshed"}
          </p>
        </div>
      )}
      <div className="guide-card">
        <h3>
          <Lightbulb size={16} /> Speed Up EPG Downloads
        </h3>
        <p>
          Filter unwanted categories BEFORE downloading to save time. A playlist with 700 channels can take 30+ minutes,
          but filtering down to 20 categories reduces it to just 2-3 minutes!
        </p>
        <button type="button" className="btn btn--ghost" onClick={onOpenContentFilters}>
          Go to Content Manager
        </button>
      </div>
      <SelectRow
        title="EPG Auto-refresh"
        description="Automatically refresh TV guide data"
        value={settings.epgRefreshInterval}
        choices={REAUTH_HOURS}
        onChange={set("epgRefreshInterval")}
      />
      <SelectRow
        title="EPG Days to Load"
        description="Number of days of EPG data to download (less = faster)"
        value={settings.epgDaysToLoad || 3}
        choices={DAYS}
        onChange={set("epgDaysToLoad")}
      />
      <AutoLoadCategories />
      <div className="setting-row">
        <div>
          <h3>Clear EPG Cache</h3>
          <p>
            Clear all cached TV Guide data and force a fresh download. Use this if you&apos;re experiencing issues with
            EPG data or quota errors.
          </p>
        </div>
        <button type="button" className="btn btn--danger" disabled={clearing} onClick={() => setConfirmClear(true)}>
          {clearing ? <Loader2 size={16} className="spin" /> : <Trash2 size={16} />}
          {clearing ? "Clearing cache..." : "Clear EPG Cache"}
        </button>
      </div>
      <ConfirmDialog
        isOpen={confirmClear}
        title="Clear EPG Cache"
        message="This will clear all EPG cache and force a fresh download. Continue?"
        confirmText="Clear Cache"
        cancelText="Cancel"
        variant="warning"
        onConfirm={() => void clearCache()}
        onClose={() => setConfirmClear(false)}
      />
      <EpgDownloadDialog
        open={dialogOpen}
        progress={progress}
        onClose={() => setDialogOpen(false)}
        cancellable
        onCancel={cancel}
        channelsWithoutGuide={withoutGuide}
        onChooseGuide={setChoosingFor}
      />
      {choosingFor !== null && playlist && (
        <GuideChoiceForName playlistId={playlist.id} name={choosingFor} onClose={() => setChoosingFor(null)} />
      )}
    </section>
  );
}
