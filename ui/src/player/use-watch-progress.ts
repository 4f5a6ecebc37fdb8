// Resume offer and periodic progress of an on-demand item, found in the
// history by the same item id the views record it under.
import { useCallback, useEffect, useRef, useState, type RefObject } from "react";
import { appStore, useAppStore } from "../state/app-store";
import { entriesOfSource } from "../state/history";
import { findHistoryEntry, progressToRecord, PROGRESS_WRITE_MS, resumeOffer, type HistoryKey } from "./watch-progress";

/** The active source's entries: another source's item may share the item id. */
const sourceHistory = () => {
  const { recentlyWatched, activePlaylistId } = appStore.getState();
  return entriesOfSource(recentlyWatched, activePlaylistId);
};

export function useWatchProgress(
  videoRef: RefObject<HTMLVideoElement | null>,
  source: string,
  key: HistoryKey | undefined,
  duration: number,
) {
  const updateWatchProgress = useAppStore((s) => s.updateWatchProgress);
  const [offer, setOffer] = useState<number | null>(null);
  const offeredFor = useRef<string | null>(null);
  const keyRef = useRef(key);
  keyRef.current = key;

  // Offer once per source, when the length is known.
  useEffect(() => {
    if (!key || offeredFor.current === source || !Number.isFinite(duration)) return;
    offeredFor.current = source;
    setOffer(resumeOffer(findHistoryEntry(sourceHistory(), key), duration));
  }, [key, source, duration]);

  useEffect(() => {
    const video = videoRef.current;
    if (!video) return;
    // The last position seen: by the time the source goes away the element
    // may already be emptied.
    const seen = { position: 0, duration: Number.NaN };
    const track = () => {
      seen.position = video.currentTime;
      seen.duration = video.duration;
    };
    const record = () => {
      const current = keyRef.current;
      if (!current) return;
      const seconds = progressToRecord(seen.position, seen.duration);
      const entry = findHistoryEntry(sourceHistory(), current);
      if (seconds !== null && entry) updateWatchProgress(entry.id, seconds);
    };
    video.addEventListener("timeupdate", track);
    video.addEventListener("durationchange", track);
    const timer = setInterval(() => {
      track();
      record();
    }, PROGRESS_WRITE_MS);
    return () => {
      video.removeEventListener("timeupdate", track);
      video.removeEventListener("durationchange", track);
      clearInterval(timer);
      record();
      setOffer(null);
    };
  }, [videoRef, source, updateWatchProgress]);

  const resume = useCallback(() => {
    const video = videoRef.current;
    if (video && offer !== null) video.currentTime = offer;
    setOffer(null);
    void video?.play()?.catch(() => {});
  }, [offer, videoRef]);

  const startOver = useCallback(() => {
    const video = videoRef.current;
    if (video) video.currentTime = 0;
    setOffer(null);
    void video?.play()?.catch(() => {});
  }, [videoRef]);

  return { offer, resume, startOver };
}
