// One view asks another to open or play something by navigating to it with
// an intent. The receiving view acts on it once, then the history entry is
// replaced by the same path with an empty state.
import { useEffect, useRef } from "react";
import { useLocation, useNavigate } from "react-router-dom";
import type { CatchUpProgramme } from "../../data/xtream/timeshift";

export interface NavigationIntent {
  playChannelId?: string | number;
  channelData?: Record<string, unknown>;
  /** With playChannelId: play this past programme of the channel's archive instead of live. */
  catchUp?: CatchUpProgramme;
  openMovieId?: string | number;
  playMovieId?: string | number;
  resumeProgress?: number;
  searchQuery?: string;
  openSeriesId?: string | number;
  autoPlaySeason?: string | number;
  autoPlayEpisode?: string | number;
  openUpdatesTab?: boolean;
}

export function intentOf(state: unknown): NavigationIntent | null {
  if (!state || typeof state !== "object") return null;
  return Object.keys(state).length > 0 ? (state as NavigationIntent) : null;
}

/**
 * True when the window's address already shows another route than `location`:
 * the user (or a link) moved on and the router has not rendered it yet. A
 * replace with the old path then would take the user back, so none is made.
 * The application routes by the address's hash; without one (a memory
 * router) the router's location is all there is.
 */
export function addressMovedOn(location: { pathname: string; search: string }): boolean {
  const hash = window.location.hash;
  if (!hash.startsWith("#/")) return false;
  return plain(hash.slice(1)) !== plain(location.pathname + location.search);
}

function plain(path: string): string {
  try {
    return decodeURI(path);
  } catch {
    return path;
  }
}

/**
 * Replaces the current history entry by the same path with an empty state, so
 * going back does not act on the intent again; not when the user has already
 * moved on (see addressMovedOn).
 */
export function dropIntent(
  navigate: (to: string, options: { replace: boolean; state: object }) => void,
  location: { pathname: string; search: string },
): void {
  if (!addressMovedOn(location)) navigate(location.pathname + location.search, { replace: true, state: {} });
}

/**
 * Calls `act` once with the intent the current history entry carries; while
 * `ready` is false (the view still loads what the intent needs) it waits.
 */
export function useNavigationIntent(act: (intent: NavigationIntent) => void, ready = true): void {
  const location = useLocation();
  const navigate = useNavigate();
  const actRef = useRef(act);
  actRef.current = act;
  const handled = useRef<string | null>(null);

  useEffect(() => {
    const intent = intentOf(location.state);
    if (!ready || !intent || handled.current === location.key) return;
    handled.current = location.key;
    actRef.current(intent);
    dropIntent(navigate, location);
  }, [location, navigate, ready]);
}
