import { useLocation, useNavigate } from "react-router-dom";
import { Home, Search, Settings } from "lucide-react";
import { useAppStore } from "../../state/app-store";
import { ROUTES } from "../navigation/routes";
import { AvatarMenu } from "./AvatarMenu";
import { Clock } from "./Clock";
import { NotificationCenter } from "./NotificationCenter";
import { ParentalLockButton } from "./ParentalLockButton";
import { SourceSwitcher } from "./SourceSwitcher";
import "./header.css";

/** The bar at the top of the dashboard, movies, series, guide and settings views. */
export function HeaderBar({ darker = false }: { darker?: boolean }) {
  const location = useLocation();
  const navigate = useNavigate();
  const setSearchOpen = useAppStore((s) => s.setSearchOpen);
  const at = (path: string) => location.pathname === path;

  return (
    <header className={`header-bar${darker ? " header-bar--darker" : ""}`} data-testid="header-bar">
      <div className="header-bar__left">
        <img className="header-bar__logo" src="/logo.png" alt="KestroIPT" width={34} height={34} />
        <Clock />
        <span className="header-bar__divider" aria-hidden="true" />
        <SourceSwitcher />
      </div>
      <nav className="header-bar__right" aria-label="Main">
        <ParentalLockButton />
        <button
          type="button"
          className="icon-btn"
          aria-label="Search"
          title="Search (Ctrl+K)"
          onClick={() => setSearchOpen(true)}
        >
          <Search size={19} />
        </button>
        <button
          type="button"
          className={`icon-btn${at(ROUTES.home) ? " icon-btn--active" : ""}`}
          aria-label="Home"
          aria-current={at(ROUTES.home) ? "page" : undefined}
          onClick={() => navigate(ROUTES.home)}
        >
          <Home size={19} />
        </button>
        <button
          type="button"
          className={`icon-btn${at(ROUTES.settings) ? " icon-btn--active" : ""}`}
          aria-label="Settings"
          aria-current={at(ROUTES.settings) ? "page" : undefined}
          onClick={() => navigate(ROUTES.settings)}
        >
          <Settings size={19} />
        </button>
        <NotificationCenter />
        <AvatarMenu />
      </nav>
    </header>
  );
}
