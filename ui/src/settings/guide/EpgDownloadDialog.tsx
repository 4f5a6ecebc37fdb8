import { useEffect, useRef, useState } from "react";
import { AlertTriangle, CalendarClock, CheckCircle2, Loader2, XCircle } from "lucide-react";
import { Modal } from "../../components/dialog/Modal";
import type { DownloadProgress } from "../../data/guide/download-full-epg";
import { STALL_CHECK_MS, isStalled } from "./stall-watch";
import "./guide-settings.css";

const LISTED = 50;

function ShortList({
  heading,
  names,
  onChoose,
}: {
  heading: string;
  names: string[];
  /** Makes each name a link to choosing its guide channel. */
  onChoose?: (name: string) => void;
}) {
  return (
    <div className="epg-details__list">
      <p>{heading}</p>
      <ul>
        {names.slice(0, LISTED).map((name, i) => (
          <li key={`${name}-${i}`}>
            {onChoose ? (
              <button
                type="button"
                className="epg-details__choose"
                title="Choose guide channel…"
                onClick={() => onChoose(name)}
              >
                {name}
              </button>
            ) : (
              name
            )}
          </li>
        ))}
      </ul>
      {names.length > LISTED && <p>...and {names.length - LISTED} more</p>}
    </div>
  );
}

export interface EpgDownloadDialogProps {
  open: boolean;
  progress: DownloadProgress | null;
  onClose: () => void;
  cancellable: boolean;
  onCancel: () => void;
  /** Playlist channels that got no guide in this download. */
  channelsWithoutGuide?: string[];
  /** Opens "Choose guide channel…" for one of them. */
  onChooseGuide?: (name: string) => void;
}

export function EpgDownloadDialog({
  open,
  progress,
  onClose,
  cancellable,
  onCancel,
  channelsWithoutGuide = [],
  onChooseGuide,
}: EpgDownloadDialogProps) {
  const [stalled, setStalled] = useState(false);
  const [details, setDetails] = useState(false);
  const lastProgress = useRef(0);
  const phase = progress?.phase;

  // Every record (and opening the dialog) restarts the watch.
  useEffect(() => {
    lastProgress.current = Date.now();
    setStalled(false);
  }, [open, progress]);

  useEffect(() => {
    if (!open) return;
    const timer = setInterval(() => {
      if (isStalled(lastProgress.current, Date.now(), phase)) {
        console.warn("[EPG Download] Download appears stalled - no progress for 30 seconds");
        setStalled(true);
      }
    }, STALL_CHECK_MS);
    return () => clearInterval(timer);
  }, [open, phase]);

  if (!open) return null;
  const complete = phase === "complete";
  const failed = phase === "error";
  const running = !complete && !failed;
  const p = progress;
  const [heading, lead] = complete
    ? ["EPG Download Complete", "TV Guide data is ready"]
    : failed
      ? ["EPG Download Failed", "An error occurred during download"]
      : ["Downloading EPG Data", "This may take 10-15 minutes depending on your provider"];
  const successCount = p?.successCount ?? 0;
  const errorCount = p?.errorCount ?? 0;
  const share = complete && p?.totalChannels ? Math.round((successCount / p.totalChannels) * 100) : null;
  const errorNames = (p?.errors ?? []).map((e) => e.channel);
  const line = (active: boolean, text: string) => (
    <li className={`epg-phase${active ? " epg-phase--active" : ""}`}>{text}</li>
  );

  return (
    <Modal
      title={heading}
      onClose={onClose}
      closable={!running}
      testId="epg-download-dialog"
      icon={
        <span className="modal__icon">
          {complete ? <CheckCircle2 size={18} /> : failed ? <XCircle size={18} /> : <CalendarClock size={18} />}
        </span>
      }
      footer={
        running ? (
          cancellable && (
            <button type="button" className="btn btn--danger" onClick={onCancel}>
              Cancel Download
            </button>
          )
        ) : (
          <button type="button" className="btn btn--primary" onClick={onClose}>
            Close
          </button>
        )
      }
    >
      <p className="epg-download__lead">{lead}</p>
      {!failed && (
        <div className="epg-download__overall">
          <div className="epg-download__row">
            <span>Overall Progress</span>
            <span>{p?.percentage ?? 0}%</span>
          </div>
          <div
            className="progress"
            role="progressbar"
            aria-valuenow={p?.percentage ?? 0}
            aria-valuemin={0}
            aria-valuemax={100}
          >
            <div className="progress__bar" style={{ width: `${p?.percentage ?? 0}%` }} />
          </div>
        </div>
      )}
      <ul className="epg-phases">
        {line(phase === "channels" && !p?.categoryIndex, "Loading categories...")}
        {line(
          phase === "channels" && Boolean(p?.categoryIndex),
          p?.currentCategory ? `Loading channels: ${p.currentCategory}` : "Loading channels...",
        )}
        {line(phase === "epg", phase === "epg" ? (p?.message ?? "") : "Downloading EPG data...")}
      </ul>
      {phase === "epg" && p?.currentChannelName && (
        <div className="epg-download__box">
          <span>Current Channel</span>
          <strong>{p.currentChannelName}</strong>
        </div>
      )}
      <dl className="epg-download__counters">
        <div>
          <dt>Visible Categories</dt>
          <dd>
            {p?.categoryIndex ?? 0}/{p?.totalCategories ?? 0}
          </dd>
        </div>
        <div>
          <dt>Channels with EPG</dt>
          <dd>
            {successCount}
            {share !== null && ` (${share}%)`}
          </dd>
        </div>
      </dl>
      {complete && (errorCount > 0 || channelsWithoutGuide.length > 0) && (
        <div className="epg-details">
          <button type="button" className="btn btn--ghost" onClick={() => setDetails((d) => !d)}>
            Technical Details ({successCount} succeeded, {errorCount} skipped) {details ? "Hide" : "Show"}
          </button>
          {details && (
            <>
              {errorNames.length > 0 && <ShortList heading="Channels without EPG data (normal):" names={errorNames} />}
              {channelsWithoutGuide.length > 0 && (
                <ShortList
                  heading="Playlist channels without a guide:"
                  names={channelsWithoutGuide}
                  onChoose={onChooseGuide}
                />
              )}
            </>
          )}
        </div>
      )}
      {running && (
        <p className="epg-download__status">
          <Loader2 size={16} className="spin" /> {p?.message ?? ""}
        </p>
      )}
      {running && stalled && (
        <div className="alert alert--error" role="alert">
          <AlertTriangle size={16} /> <strong>Download May Be Stalled</strong>
          <p>
            No progress for 30 seconds. This could indicate a network issue or server timeout. You can wait or cancel
            and try again later.
          </p>
        </div>
      )}
      {complete && (
        <div className="alert alert--info">
          <strong>Download Complete!</strong>
          <p>Successfully loaded EPG data for {successCount} of your channels.</p>
          {errorCount > 0 && <p>({errorCount} channels in XMLTV are not part of your subscription)</p>}
        </div>
      )}
      {failed && (
        <div className="alert alert--error" role="alert">
          <strong>Download Failed</strong>
          <p>{p?.message}</p>
        </div>
      )}
    </Modal>
  );
}
