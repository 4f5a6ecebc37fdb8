import { useEffect, useState, type ReactNode } from "react";
import { useLocation, useNavigate } from "react-router-dom";
import {
  ArrowLeft,
  CalendarClock,
  Download,
  Filter,
  KeyRound,
  Monitor,
  Palette,
  PlayCircle,
  ListVideo,
  ShieldCheck,
  SlidersHorizontal,
} from "lucide-react";
import { HeaderBar } from "../frame/header/HeaderBar";
import { dropIntent, intentOf } from "../frame/navigation/navigation-intent";
import { ROUTES } from "../frame/navigation/routes";
import { appVersion } from "./app-version";
import { ContentFiltersTab } from "./content/ContentFiltersTab";
import { GuideTab } from "./guide/GuideTab";
import { ParentalTab } from "./parental/ParentalTab";
import { AppearanceTab } from "./preferences/AppearanceTab";
import { GeneralTab } from "./preferences/GeneralTab";
import { PlayerTab } from "./preferences/PlayerTab";
import { PlaylistsTab } from "./playlists/PlaylistsTab";
import { ServicesTab } from "./services/ServicesTab";
import { UpdatesTab } from "./updates/UpdatesTab";
import { SETTINGS_TABS, forgetStoredTab, initialSettingsTab, type SettingsTabId } from "./settings-tabs";
import "./settings.css";

const ICONS: Record<SettingsTabId, ReactNode> = {
  playlists: <ListVideo size={18} />,
  content: <Filter size={18} />,
  parental: <ShieldCheck size={18} />,
  epg: <CalendarClock size={18} />,
  general: <SlidersHorizontal size={18} />,
  player: <PlayCircle size={18} />,
  appearance: <Palette size={18} />,
  services: <KeyRound size={18} />,
  updates: <Download size={18} />,
};

function TabHeading({ id }: { id: SettingsTabId }) {
  const tab = SETTINGS_TABS.find((t) => t.id === id)!;
  return (
    <section className="settings-section">
      <header className="settings-section__head">
        <h2>{tab.label}</h2>
      </header>
      <div className="settings-empty">
        <Monitor size={28} />
        <p>These settings are on their way.</p>
      </div>
    </section>
  );
}

export function SettingsView() {
  const location = useLocation();
  const navigate = useNavigate();
  const [tab, setTab] = useState<SettingsTabId>(() =>
    initialSettingsTab(!!intentOf(location.state)?.openUpdatesTab, window.localStorage),
  );
  const [version, setVersion] = useState("Loading...");
  // Raised by the content manager's prompt; the guide tab starts its update and lowers it.
  const [guideUpdateRequested, setGuideUpdateRequested] = useState(false);
  useEffect(() => forgetStoredTab(window.localStorage), []);

  useEffect(() => {
    let current = true;
    void appVersion().then((v) => current && setVersion(v));
    return () => {
      current = false;
    };
  }, []);

  // The intent has been read: drop it so going back does not reopen the updates tab.
  useEffect(() => {
    if (intentOf(location.state)) dropIntent(navigate, location);
  }, [location, navigate]);

  const onTabKey = (event: React.KeyboardEvent, index: number) => {
    const step = event.key === "ArrowDown" ? 1 : event.key === "ArrowUp" ? -1 : 0;
    if (!step) return;
    event.preventDefault();
    const next = SETTINGS_TABS[(index + step + SETTINGS_TABS.length) % SETTINGS_TABS.length];
    setTab(next.id);
    document.getElementById(`settings-tab-${next.id}`)?.focus();
  };

  return (
    <div className="page settings">
      <HeaderBar />
      <main className="settings__columns">
        <aside className="settings__nav">
          <button type="button" className="btn btn--ghost settings__back" onClick={() => navigate(ROUTES.home)}>
            <ArrowLeft size={16} /> Back to Home
          </button>
          <h1 className="settings__title">Settings</h1>
          <div className="settings__tabs" role="tablist" aria-orientation="vertical" aria-label="Settings">
            {SETTINGS_TABS.map((t, index) => (
              <button
                key={t.id}
                id={`settings-tab-${t.id}`}
                type="button"
                role="tab"
                data-tab={t.id}
                aria-selected={tab === t.id}
                aria-controls="settings-panel"
                tabIndex={tab === t.id ? 0 : -1}
                className={`settings-tab${tab === t.id ? " settings-tab--active" : ""}`}
                onClick={() => setTab(t.id)}
                onKeyDown={(e) => onTabKey(e, index)}
              >
                {ICONS[t.id]}
                <span>{t.label}</span>
              </button>
            ))}
          </div>
          <p className="settings__version">
            <span>KestroIPT</span> <span data-testid="app-version">{version}</span>
          </p>
        </aside>
        <div className="settings__panel" id="settings-panel" role="tabpanel" aria-labelledby={`settings-tab-${tab}`}>
          {tab === "playlists" ? (
            <PlaylistsTab />
          ) : tab === "content" ? (
            <ContentFiltersTab
              onUpdateGuide={() => {
                setTab("epg");
                setGuideUpdateRequested(true);
              }}
            />
          ) : tab === "parental" ? (
            <ParentalTab />
          ) : tab === "services" ? (
            <ServicesTab />
          ) : tab === "epg" ? (
            <GuideTab
              onOpenContentFilters={() => setTab("content")}
              updateRequested={guideUpdateRequested}
              onUpdateStarted={() => setGuideUpdateRequested(false)}
            />
          ) : tab === "general" ? (
            <GeneralTab />
          ) : tab === "player" ? (
            <PlayerTab />
          ) : tab === "appearance" ? (
            <AppearanceTab />
          ) : tab === "updates" ? (
            <UpdatesTab version={version} />
          ) : (
            <TabHeading id={tab} />
          )}
        </div>
      </main>
    </div>
  );
}
