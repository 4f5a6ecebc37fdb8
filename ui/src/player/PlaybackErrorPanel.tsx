// What the window's player shows when it cannot play an on-demand item:
// the advice to use mpv, a retry through it, and the way back.
import { openAddress } from "../shell";

export const MPV_INSTALL_PAGE = "https://mpv.io/installation/";

export interface PlaybackErrorPanelProps {
  backLabel: string;
  onTryExternal(): void;
  onBack(): void;
}

export function PlaybackErrorPanel({ backLabel, onTryExternal, onBack }: PlaybackErrorPanelProps) {
  return (
    <div className="ct-player__error" role="alert">
      <h2>Playback Error</h2>
      <p>The internal player cannot play this stream format.</p>
      <p>For the best experience, install MPV, which plays every format.</p>
      <div className="ct-player__actions">
        <button type="button" className="btn btn--primary" onClick={onTryExternal}>
          Try External Player
        </button>
        <button
          type="button"
          className="btn"
          onClick={() => void openAddress(MPV_INSTALL_PAGE).catch((e) => console.error(String(e)))}
        >
          Get MPV Player
        </button>
        <button type="button" className="btn btn--ghost" onClick={onBack}>
          {backLabel}
        </button>
      </div>
    </div>
  );
}
