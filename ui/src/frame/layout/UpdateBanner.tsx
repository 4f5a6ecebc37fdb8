import { useLocation, useNavigate } from "react-router-dom";
import { useAppStore } from "../../state/app-store";
import { ROUTES } from "../navigation/routes";

export function UpdateBanner() {
  const info = useAppStore((s) => s.updateInfo);
  const setUpdateInfo = useAppStore((s) => s.setUpdateInfo);
  const location = useLocation();
  const navigate = useNavigate();
  if (!info?.available || location.pathname === ROUTES.settings) return null;
  return (
    <div className="update-banner" role="status">
      <span className="update-banner__icon" aria-hidden="true">
        🎉
      </span>
      <div className="update-banner__text">
        <strong>Update Available!</strong>
        <span>Version {info.latestVersion} is ready</span>
      </div>
      <button
        type="button"
        className="btn btn--primary btn--small"
        onClick={() => navigate(ROUTES.settings, { state: { openUpdatesTab: true } })}
      >
        Download
      </button>
      <button
        type="button"
        className="icon-btn icon-btn--small"
        aria-label="Dismiss update"
        onClick={() => setUpdateInfo(null)}
      >
        ✕
      </button>
    </div>
  );
}
