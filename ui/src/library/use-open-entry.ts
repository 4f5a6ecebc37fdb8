// Opening a library entry: its own source becomes the active one, then the
// view that plays it is asked to by a navigation intent.
import { useCallback } from "react";
import { useNavigate } from "react-router-dom";
import { appStore } from "../state/app-store";
import type { Favorite, HistoryEntry } from "../state/types";
import { openTarget } from "./library-rules";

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
