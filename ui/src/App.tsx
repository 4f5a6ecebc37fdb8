import { HashRouter, Route, Routes } from "react-router-dom";
import { ErrorScreen } from "./frame/layout/ErrorScreen";
import { MainLayout } from "./frame/layout/MainLayout";
import { useAppStartup } from "./frame/startup/use-app-startup";
import { ToastStack } from "./frame/toasts/ToastStack";
import { SettingsView } from "./settings/SettingsView";
import { LiveTvView } from "./live/LiveTvView";
import { MoviesView } from "./movies/MoviesView";
import { SeriesView } from "./series/SeriesView";
import { GuideView } from "./guide-view/GuideView";
import { FavoritesView } from "./library/FavoritesView";
import { HistoryView } from "./library/HistoryView";
import { registerStoredGuide } from "./live/stored-guide";
import { registerGuideServices } from "./frame/guide/register-guide";
import { DashboardView } from "./dashboard/DashboardView";
import { MultiView } from "./multiview/MultiView";
import { registerFrameIntegrations } from "./frame/integrations";
import { checkForUpdatesAtStart } from "./data/updates/update-check";
import { appStore } from "./state/app-store";

// The guide area's services: the frame's hooks and reset steps, the live view's guide.
registerGuideServices();
registerStoredGuide();
// The silent update check the frame runs once at start.
registerFrameIntegrations({ checkForUpdates: () => checkForUpdatesAtStart(appStore.getState().setUpdateInfo) });

export function AppRoutes() {
  return (
    <Routes>
      <Route path="/" element={<MainLayout />}>
        <Route index element={<DashboardView />} />
        <Route path="live-tv" element={<LiveTvView />} />
        <Route path="movies" element={<MoviesView />} />
        <Route path="series" element={<SeriesView />} />
        <Route path="epg" element={<GuideView />} />
        <Route path="epg-v2" element={<GuideView />} />
        <Route path="history" element={<HistoryView />} />
        <Route path="favorites" element={<FavoritesView />} />
        <Route path="multiview" element={<MultiView />} />
        <Route path="settings" element={<SettingsView />} />
      </Route>
    </Routes>
  );
}

function Frame() {
  useAppStartup();
  return (
    <>
      <AppRoutes />
      <ToastStack />
    </>
  );
}

export function App() {
  return (
    <ErrorScreen>
      {/* A view is drawn in one go: drawn in slices (a transition), its drawing
          waits behind the frames the old view still paints, which on a slow
          painter adds more than the view itself costs. */}
      <HashRouter useTransitions={false}>
        <Frame />
      </HashRouter>
    </ErrorScreen>
  );
}
