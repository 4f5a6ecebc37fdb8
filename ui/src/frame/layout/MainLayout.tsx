import { useEffect, useRef } from "react";
import { Outlet, useLocation } from "react-router-dom";
import { setWindowTheater } from "../../player/window-theater";
import { GlobalSearch } from "../search/GlobalSearch";
import { ShortcutHelp } from "../shortcuts/ShortcutHelp";
import { UpdateBanner } from "./UpdateBanner";
import { useContentBootstrap } from "./use-content-bootstrap";
import { useRouteFocus } from "./use-route-focus";
import "./layout.css";

/** Every route renders inside this: background, content bootstrap, search overlay. */
export function MainLayout() {
  useContentBootstrap();
  const view = useRef<HTMLDivElement>(null);
  useRouteFocus(view);
  // Theater mode belongs to the view that entered it: another view starts with
  // the window out of fullscreen and its header shown.
  const { pathname } = useLocation();
  useEffect(() => () => setWindowTheater(false, "[App]"), [pathname]);
  return (
    <div className="main-layout" data-testid="app-root">
      <div className="main-layout__backdrop" aria-hidden="true">
        <span className="glow glow--one" />
        <span className="glow glow--two" />
        <span className="grid-lines" />
      </div>
      <div className="main-layout__content" ref={view}>
        <Outlet />
      </div>
      <UpdateBanner />
      <GlobalSearch />
      <ShortcutHelp />
    </div>
  );
}
