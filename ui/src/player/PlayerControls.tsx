// The control bar with its menus.
import { useState, type RefObject } from "react";
import {
  Activity,
  AudioLines,
  Maximize,
  Pause,
  PictureInPicture2,
  Play,
  RectangleHorizontal,
  RotateCcw,
  RotateCw,
  Settings as SettingsIcon,
  Subtitles,
  Volume2,
  VolumeX,
} from "lucide-react";
import type { SessionState } from "./playback-session";
import type { VideoFit } from "./player-settings";
import { bandwidthBadge, bufferBadge, heightOf, qualityLabel, resolutionClass } from "./statistics";
import { formatPlaybackTime } from "./time-format";

type Menu = "audio" | "subtitles" | "settings" | null;

export interface PlayerControlsProps {
  visible: boolean;
  onFocusIn?: () => void;
  onFocusOut?: (event: React.FocusEvent<HTMLDivElement>) => void;
  title?: string;
  sourceInfo?: { name: string; type: string };
  playing: boolean;
  position: number;
  duration: number;
  volume: number;
  muted: boolean;
  state: SessionState;
  fit: VideoFit;
  showStats: boolean;
  videoRef: RefObject<HTMLVideoElement | null>;
  onTogglePlay(): void;
  /** The big play/pause button over the picture; off where a click on the picture means something else. */
  centreButton?: boolean;
  onSeekBy(seconds: number): void;
  onSeekTo(seconds: number): void;
  onVolume(value: number): void;
  onToggleMute(): void;
  onFit(fit: VideoFit): void;
  onCycleFit(): void;
  onToggleStats(): void;
  onSelectLevel(index: number): void;
  onAutoQuality(): void;
  onSelectAudio(index: number): void;
  onSelectSubtitle(index: number): void;
  onOpenSettings: (() => void) | null;
  onOpenNative(): void;
  onToggleFullscreen(): void;
}

const FITS: [VideoFit, string][] = [
  ["contain", "Fit to Screen (Default)"],
  ["cover", "Zoom to Fill"],
  ["fill", "Stretch (Distort)"],
];

function pictureInPictureSupported(): boolean {
  return typeof document !== "undefined" && Boolean(document.pictureInPictureEnabled);
}

export function PlayerControls(props: PlayerControlsProps) {
  const { state } = props;
  const stats = state.stats;
  const [menu, setMenu] = useState<Menu>(null);
  const toggleMenu = (next: Menu) => setMenu((current) => (current === next ? null : next));
  const height = heightOf(stats.resolution);
  const buffer = bufferBadge(stats.buffer);
  const seekable = Number.isFinite(props.duration) && props.duration > 0;

  const togglePictureInPicture = async () => {
    const video = props.videoRef.current;
    try {
      if (document.pictureInPictureElement) await document.exitPictureInPicture();
      else await video?.requestPictureInPicture();
    } catch (error) {
      console.warn("[Player] Picture-in-picture failed:", String(error));
    }
  };

  return (
    <div
      className={`kp-controls${props.visible ? "" : " kp-controls--hidden"}`}
      data-testid="player-controls"
      onFocus={props.onFocusIn}
      onBlur={props.onFocusOut}
    >
      {props.title && <div className="kp-controls__title">{props.title}</div>}

      {props.centreButton !== false && (
        <button
          type="button"
          className="kp-controls__center"
          aria-label={props.playing ? "Pause" : "Play"}
          onClick={props.onTogglePlay}
        >
          {props.playing ? <Pause size={40} /> : <Play size={40} />}
        </button>
      )}

      <div className="kp-controls__bar">
        <input
          className="kp-controls__position"
          type="range"
          aria-label="Position"
          min={0}
          max={seekable ? props.duration : 0}
          step={0.1}
          value={seekable ? Math.min(props.position, props.duration) : 0}
          disabled={!seekable}
          onChange={(e) => props.onSeekTo(Number(e.currentTarget.value))}
        />
        <div className="kp-controls__row">
          <button type="button" title={props.playing ? "Pause" : "Play"} onClick={props.onTogglePlay}>
            {props.playing ? <Pause size={18} /> : <Play size={18} />}
          </button>
          <button type="button" title="Back 10 seconds" onClick={() => props.onSeekBy(-10)}>
            <RotateCcw size={18} />
          </button>
          <button type="button" title="Forward 10 seconds" onClick={() => props.onSeekBy(10)}>
            <RotateCw size={18} />
          </button>
          <button type="button" title={props.muted ? "Unmute" : "Mute"} onClick={props.onToggleMute}>
            {props.muted || props.volume === 0 ? <VolumeX size={18} /> : <Volume2 size={18} />}
          </button>
          <input
            className="kp-controls__volume"
            type="range"
            aria-label="Volume"
            min={0}
            max={1}
            step={0.01}
            value={props.muted ? 0 : props.volume}
            onChange={(e) => props.onVolume(Number(e.currentTarget.value))}
          />
          <span className="kp-controls__time">
            {formatPlaybackTime(props.position)} / {formatPlaybackTime(props.duration)}
          </span>

          <span className="kp-controls__badges" data-testid="player-badges">
            {props.sourceInfo && <span className="kp-badge kp-badge--source">{props.sourceInfo.name}</span>}
            {height > 0 && <span className="kp-badge">{resolutionClass(height)}</span>}
            {stats.fps > 0 && <span className="kp-badge">{`${stats.fps} FPS`}</span>}
            {stats.audioCodec && <span className="kp-badge">STEREO</span>}
            {stats.bandwidth > 0 && <span className="kp-badge">{bandwidthBadge(stats.bandwidth)}</span>}
            <span className={`kp-badge${buffer.low ? " kp-badge--low" : ""}`}>{buffer.text}</span>
            {stats.droppedFrames > 0 && (
              <span className="kp-badge kp-badge--low">{`${stats.droppedFrames} dropped`}</span>
            )}
          </span>

          <span className="kp-controls__spacer" />

          <div className="kp-menu-anchor">
            <button type="button" title="Audio Track" onClick={() => toggleMenu("audio")}>
              <AudioLines size={18} />
            </button>
            {menu === "audio" && (
              <div className="kp-menu" role="menu">
                {state.audioTracks.length === 0 && <div className="kp-menu__empty">No audio tracks found</div>}
                {state.audioTracks.map((label, i) => (
                  <button
                    key={i}
                    type="button"
                    role="menuitemradio"
                    aria-checked={state.selectedAudio === i}
                    onClick={() => props.onSelectAudio(i)}
                  >
                    {label}
                  </button>
                ))}
              </div>
            )}
          </div>

          <div className="kp-menu-anchor">
            <button type="button" title="Subtitles" onClick={() => toggleMenu("subtitles")}>
              <Subtitles size={18} />
            </button>
            {menu === "subtitles" && (
              <div className="kp-menu" role="menu">
                <button
                  type="button"
                  role="menuitemradio"
                  aria-checked={state.selectedSubtitle === -1}
                  onClick={() => props.onSelectSubtitle(-1)}
                >
                  Off
                </button>
                {state.subtitleTracks.length === 0 && <div className="kp-menu__empty">No subtitles found</div>}
                {state.subtitleTracks.map((label, i) => (
                  <button
                    key={i}
                    type="button"
                    role="menuitemradio"
                    aria-checked={state.selectedSubtitle === i}
                    onClick={() => props.onSelectSubtitle(i)}
                  >
                    {label}
                  </button>
                ))}
              </div>
            )}
          </div>

          <button type="button" title="Stats for nerds" aria-pressed={props.showStats} onClick={props.onToggleStats}>
            <Activity size={18} />
          </button>

          <div className="kp-menu-anchor">
            <button type="button" title="Settings" onClick={() => toggleMenu("settings")}>
              <SettingsIcon size={18} />
            </button>
            {menu === "settings" && (
              <div className="kp-menu kp-menu--wide" role="menu">
                <div className="kp-menu__heading">Aspect Ratio</div>
                {FITS.map(([fit, label]) => (
                  <button
                    key={fit}
                    type="button"
                    role="menuitemradio"
                    aria-checked={props.fit === fit}
                    onClick={() => props.onFit(fit)}
                  >
                    {label}
                  </button>
                ))}
                <label className="kp-menu__switch">
                  <input type="checkbox" checked={props.showStats} onChange={props.onToggleStats} />
                  Stats for nerds
                </label>
                {props.onOpenSettings && (
                  <button type="button" onClick={props.onOpenSettings}>
                    App Settings
                  </button>
                )}
                <button type="button" onClick={props.onOpenNative}>
                  Open in Native Player (MPV)
                </button>
                {state.qualityLevels.length > 0 && (
                  <>
                    <div className="kp-menu__heading">Quality</div>
                    <button
                      type="button"
                      role="menuitemradio"
                      aria-checked={state.autoQuality}
                      onClick={props.onAutoQuality}
                    >
                      Auto (Adaptive)
                      {state.autoQuality && <span className="kp-menu__mark">✓ Active</span>}
                    </button>
                    {state.qualityLevels.map((level, i) => (
                      <button
                        key={i}
                        type="button"
                        role="menuitemradio"
                        aria-checked={!state.autoQuality && state.selectedLevel === i}
                        onClick={() => props.onSelectLevel(i)}
                      >
                        {qualityLabel(level)}
                      </button>
                    ))}
                  </>
                )}
              </div>
            )}
          </div>

          <button type="button" title="Aspect ratio" onClick={props.onCycleFit}>
            <RectangleHorizontal size={18} />
          </button>
          {pictureInPictureSupported() && (
            <button type="button" title="Picture-in-picture" onClick={togglePictureInPicture}>
              <PictureInPicture2 size={18} />
            </button>
          )}
          <button type="button" title="Fullscreen (F)" onClick={props.onToggleFullscreen}>
            <Maximize size={18} />
          </button>
        </div>
      </div>
    </div>
  );
}
