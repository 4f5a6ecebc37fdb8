import { formatPlaybackTime } from "./time-format";

export function ResumePrompt(props: { seconds: number; onResume: () => void; onStartOver: () => void }) {
  return (
    <div className="kp-player__overlay" role="dialog" aria-label="Resume Playback?">
      <p className="kp-player__message">Resume Playback?</p>
      <p>{`Continue from ${formatPlaybackTime(props.seconds)}?`}</p>
      <div className="kp-player__row">
        <button type="button" className="kp-btn" onClick={props.onStartOver}>
          Start from Beginning
        </button>
        <button type="button" className="kp-btn kp-btn--primary" onClick={props.onResume}>
          Resume
        </button>
      </div>
    </div>
  );
}
