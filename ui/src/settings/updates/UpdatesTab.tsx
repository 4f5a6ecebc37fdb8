import { useState } from "react";
import { CheckCircle2, Download, RefreshCw } from "lucide-react";
import { ConfirmDialog } from "../../components/dialog/ConfirmDialog";
import { Modal } from "../../components/dialog/Modal";
import { checkFailureText, checkForUpdate } from "../../data/updates/update-check";
import { downloadAndHandOver, downloadFailureText } from "../../data/updates/update-download";
import { useAppStore } from "../../state/app-store";
import "./updates.css";

type Phase = "idle" | "checking" | "downloading";

interface Question {
  message: string;
  answer: (yes: boolean) => void;
}

interface Notice {
  message: string;
  done: () => void;
}

const wait = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

export function UpdatesTab({ version }: { version: string }) {
  const info = useAppStore((s) => s.updateInfo);
  const setUpdateInfo = useAppStore((s) => s.setUpdateInfo);
  const [phase, setPhase] = useState<Phase>("idle");
  const [progress, setProgress] = useState(0);
  const [error, setError] = useState<string | null>(null);
  const [latest, setLatest] = useState(false);
  const [question, setQuestion] = useState<Question | null>(null);
  const [notice, setNotice] = useState<Notice | null>(null);
  const busy = phase !== "idle";

  const tell = (message: string) => new Promise<void>((done) => setNotice({ message, done }));

  const check = async () => {
    setPhase("checking");
    setError(null);
    setLatest(false);
    try {
      const result = await checkForUpdate();
      // An announced update that the server no longer offers is forgotten.
      setUpdateInfo(result.kind === "available" ? result.info : null);
      setLatest(result.kind === "latest");
    } catch (e) {
      setError(checkFailureText(e));
    } finally {
      setPhase("idle");
    }
  };

  const download = async () => {
    if (!info?.downloadUrl) return;
    setError(null);
    setPhase("downloading");
    setProgress(0);
    try {
      await downloadAndHandOver(info.downloadUrl, {
        progress: setProgress,
        confirm: (message) => new Promise<boolean>((answer) => setQuestion({ message, answer })),
        tell,
        wait,
      });
    } catch (e) {
      const message = downloadFailureText(e);
      setError(message);
      await tell(`❌ Download failed: ${message}`);
    } finally {
      setPhase("idle");
      setProgress(0);
    }
  };

  return (
    <section className="settings-section updates" data-testid="updates-tab">
      <header className="settings-section__head">
        <div>
          <h2>Updates</h2>
          <p>Find new versions of KestroIPT and install them.</p>
        </div>
      </header>

      <div className="updates__card">
        <div className="updates__row">
          <div>
            <h3>Current version</h3>
            <p data-testid="updates-current">{version}</p>
          </div>
          <button type="button" className="btn btn--ghost" disabled={busy} onClick={() => void check()}>
            <RefreshCw size={16} className={phase === "checking" ? "updates__spin" : undefined} />
            {phase === "checking" ? "Checking..." : "Check for Updates"}
          </button>
        </div>
        {latest ? (
          <p className="updates__latest" role="status">
            <CheckCircle2 size={16} /> You are on the latest version!
          </p>
        ) : null}
      </div>

      {info?.available ? (
        <div className="updates__card updates__card--new" data-testid="updates-available">
          <div className="updates__row">
            <div>
              <h3>Version {info.latestVersion} is available</h3>
              <p>You have version {info.currentVersion}.</p>
            </div>
            <button
              type="button"
              className="btn btn--primary"
              disabled={busy || !info.downloadUrl}
              onClick={() => void download()}
            >
              <Download size={16} />
              {phase === "downloading" ? `Downloading ${progress}%` : "Download Update"}
            </button>
          </div>
          {phase === "downloading" ? (
            <div
              className="updates__bar"
              role="progressbar"
              aria-valuemin={0}
              aria-valuemax={100}
              aria-valuenow={progress}
            >
              <span style={{ width: `${progress}%` }} />
            </div>
          ) : null}
          {!info.downloadUrl ? <p className="updates__hint">This release has no installer for this system.</p> : null}
          <h4>Release notes</h4>
          <pre className="updates__notes">{info.releaseNotes}</pre>
        </div>
      ) : null}

      {error ? (
        <div className="updates__error" role="alert" data-testid="updates-error">
          {error}
        </div>
      ) : null}

      <ConfirmDialog
        isOpen={question !== null}
        title="Install update"
        message={<span className="updates__message">{question?.message}</span>}
        confirmText="OK"
        variant="info"
        onConfirm={() => question?.answer(true)}
        onClose={() => {
          // Confirming answers first; closing afterwards changes nothing.
          question?.answer(false);
          setQuestion(null);
        }}
      />
      {notice ? (
        <Modal
          title="Update"
          size="small"
          testId="update-notice"
          onClose={() => {
            notice.done();
            setNotice(null);
          }}
          footer={
            <button
              type="button"
              className="btn btn--primary"
              data-autofocus
              onClick={() => {
                notice.done();
                setNotice(null);
              }}
            >
              OK
            </button>
          }
        >
          <p className="updates__message">{notice.message}</p>
        </Modal>
      ) : null}
    </section>
  );
}
