// Where opening a library entry (a favourite or a history entry) leads: the
// view and the navigation intent that plays or shows it, in its own source.
// The library views and the dashboard share it.
import { useCallback } from "react";
import { useNavigate } from "react-router-dom";
import { appStore } from "../../state/app-store";
import type { Favorite, HistoryEntry, Playlist } from "../../state/types";
import type { NavigationIntent } from "./navigation-intent";
import { ROUTES } from "./routes";

/** Season and episode of the first "S<n>E<n>" in an episode's history name. */
export function episodeMark(name: string | undefined): { season: string; episode: string } | null {
  const found = /S(\d+)E(\d+)/i.exec(name ?? "");
  return found ? { season: String(Number(found[1])), episode: String(Number(found[2])) } : null;
}

export type OpenTarget =
  | { kind: "open"; route: string; intent: NavigationIntent; switchTo?: string }
  | { kind: "unavailable"; reason: string };

/**
 * Where an entry leads: "play" (the play button) plays it, from where it
 * stopped; "details" (the rest of the card) opens a movie's or a series'
 * details, and plays a channel. An entry of another source makes that source
 * active first: item ids are only unique within a source, so the active
 * source's item with the same id is never offered in its place.
 */
export function openTarget(
  entry: (Favorite | HistoryEntry) & { progress?: number; resumePosition?: number },
  activePlaylistId: string | null,
  playlists: readonly Playlist[],
  mode: "play" | "details" = "play",
): OpenTarget {
  const source = entry.playlistId;
  if (source && !playlists.some((p) => p.id === source)) {
    return { kind: "unavailable", reason: "Its source has been removed" };
  }
  const switchTo = source && source !== activePlaylistId ? { switchTo: source } : {};
  const position = entry.resumePosition ?? entry.progress;
  const resume = typeof position === "number" && position > 0 ? { resumeProgress: position } : {};
  if (entry.type === "channel") {
    const channelData = {
      id: entry.itemId,
      name: entry.name,
      logo: entry.logo,
      group: entry.group,
      streamId: entry.streamId,
      url: entry.url,
      ...(entry.categoryId !== undefined ? { categoryId: entry.categoryId } : {}),
      ...(entry.http !== undefined ? { http: entry.http } : {}),
    };
    return { kind: "open", route: ROUTES.liveTv, intent: { playChannelId: entry.itemId, channelData }, ...switchTo };
  }
  if (entry.type === "movie") {
    const intent = mode === "play" ? { playMovieId: entry.itemId, ...resume } : { openMovieId: entry.itemId };
    return { kind: "open", route: ROUTES.movies, intent, ...switchTo };
  }
  const mark = mode === "play" && "watchedAt" in entry ? episodeMark(entry.name) : null;
  const episode = mark ? { autoPlaySeason: mark.season, autoPlayEpisode: mark.episode, ...resume } : {};
  return { kind: "open", route: ROUTES.series, intent: { openSeriesId: entry.itemId, ...episode }, ...switchTo };
}

/** Opens an entry: its own source becomes the active one, then the view that plays it is asked to by an intent. */
export function useOpenEntry(): (entry: Favorite | HistoryEntry, mode?: "play" | "details") => void {
  const navigate = useNavigate();
  return useCallback(
    (entry, mode = "play") => {
      const { activePlaylistId, playlists, setActivePlaylist } = appStore.getState();
      const target = openTarget(entry, activePlaylistId, playlists, mode);
      if (target.kind !== "open") return;
      if (target.switchTo) setActivePlaylist(target.switchTo);
      navigate(target.route, { state: target.intent });
    },
    [navigate],
  );
}
