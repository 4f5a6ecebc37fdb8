export function ErrorOverlay(props: {
  message: string;
  inShell: boolean;
  onOpenNative: () => void;
  onTryAgain: () => void;
}) {
  return (
    <div className="kp-player__overlay" role="alert" data-testid="player-error">
      <p className="kp-player__message">{props.message}</p>
      {props.inShell && (
        <>
          <p className="kp-player__hint">
            If the video works in other players (like VLC) but not here, please check your <b>Windows Firewall</b>{" "}
            settings.
          </p>
          <button type="button" className="kp-btn kp-btn--primary" onClick={props.onOpenNative}>
            Open in Native Player (MPV)
          </button>
        </>
      )}
      <button type="button" className="kp-btn" onClick={props.onTryAgain}>
        Try Again
      </button>
    </div>
  );
}

export function TroubleBanner(props: { onOpenNative: () => void; onDismiss: () => void }) {
  return (
    <div className="kp-player__banner" role="status">
      <button type="button" className="kp-player__banner-action" onClick={props.onOpenNative}>
        {" Trouble playing? Open in Native Player"}
      </button>
      <button type="button" className="kp-player__banner-close" title="Dismiss" onClick={props.onDismiss}>
        ✕
      </button>
    </div>
  );
}
