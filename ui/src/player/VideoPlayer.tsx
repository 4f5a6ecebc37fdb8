// The in-window player: one video element, the playback session behind it,
// and its own controls, menus and overlays.
import { useCallback, useEffect, useImperativeHandle, useRef, useState, type Ref } from "react";
import { useInRouterContext, useNavigate } from "react-router-dom";
import { isInShell } from "../bridge";
import { useAppStore, useSettings } from "../state/app-store";
import { playInNativePlayer } from "./core-commands";
import type { MediaItem } from "./media-session";
import { useMediaControls } from "./use-media-controls";
import type { PlaybackEngines } from "./engine-types";
import { ErrorOverlay, TroubleBanner } from "./ErrorOverlay";
import { MESSAGES } from "./messages";
import { nativePlayerArgs, type ChannelHttpOptions } from "./native-handover";
import { PlayerControls } from "./PlayerControls";
import { nextVideoFit, startVolume, videoFitOf, type PlayerSettings, type VideoFit } from "./player-settings";
import { ResumePrompt } from "./ResumePrompt";
import { StatsOverlay } from "./StatsOverlay";
import { useAutoHide } from "./use-auto-hide";
import { usePlaybackSession } from "./use-playback-session";
import { useWatchProgress } from "./use-watch-progress";
import type { HistoryKey } from "./watch-progress";
import { webEngines } from "./engines";
import { toggleWindowTheater } from "./window-theater";
import "./player.css";

export interface VideoPlayerHandle {
  play(): Promise<void>;
  pause(): void;
  toggleMute(): void;
}

export interface VideoPlayerProps {
  src: string;
  poster?: string;
  title?: string;
  autoPlay?: boolean;
  muted?: boolean;
  onEnded?: () => void;
  onError?: (reason: string) => void;
  theaterMode?: boolean;
  onToggleTheaterMode?: () => void;
  /**
   * A click on the picture plays or pauses (the default). Off where the view
   * gives the click its own meaning (the Multi-view's "sound here"): the click
   * is the view's alone and no play/pause button lies over the picture.
   */
  clickPlays?: boolean;
  channelHttp?: ChannelHttpOptions;
  sourceInfo?: { name: string; type: string };
  /** The history entry the view wrote for this item: resume offer and progress. */
  historyKey?: HistoryKey;
  ref?: Ref<VideoPlayerHandle>;
  /** Engines to play with; the web view's own by default. */
  engines?: PlaybackEngines;
  /** What the desktop's media controls show while this player plays, and their Next/Previous/Stop. */
  media?: MediaItem;
}

function SettingsRoute({ children }: { children: (open: () => void) => React.ReactNode }) {
  const navigate = useNavigate();
  return <>{children(() => navigate("/settings"))}</>;
}

export function VideoPlayer(props: VideoPlayerProps) {
  const { src, poster, title, autoPlay = false, muted = false, theaterMode = false, clickPlays = true } = props;
  const settings = useSettings() as PlayerSettings;
  const updateSettings = useAppStore((s) => s.updateSettings);
  const inRouter = useInRouterContext();
  const videoRef = useRef<HTMLVideoElement | null>(null);
  const containerRef = useRef<HTMLDivElement | null>(null);

  const { state, session, retry } = usePlaybackSession(videoRef, {
    source: src,
    autoplay: autoPlay,
    volume: startVolume(settings),
    userAgent: settings.userAgent,
    startQuality: settings.defaultQuality,
    channelHttp: props.channelHttp,
    engines: props.engines ?? webEngines,
    onError: props.onError,
  });

  const [playing, setPlaying] = useState(false);
  const [position, setPosition] = useState(0);
  const [duration, setDuration] = useState(Number.NaN);
  const [volume, setVolume] = useState(() => startVolume(settings));
  const [isMuted, setIsMuted] = useState(muted);
  const [showStats, setShowStats] = useState(false);
  const [nativeError, setNativeError] = useState<string | null>(null);
  const [bannerDismissed, setBannerDismissed] = useState(false);
  const fit = videoFitOf(settings.aspectRatio);
  const controls = useAutoHide(playing);

  // A store without a fit gets the default one written.
  useEffect(() => {
    if (!settings.aspectRatio) updateSettings({ aspectRatio: "contain" });
  }, [settings.aspectRatio, updateSettings]);

  useEffect(() => {
    setNativeError(null);
    setBannerDismissed(false);
    setPosition(0);
    setDuration(Number.NaN);
  }, [src]);

  useEffect(() => {
    setIsMuted(muted);
    if (videoRef.current) videoRef.current.muted = muted;
  }, [muted]);

  const { offer, resume, startOver } = useWatchProgress(videoRef, src, props.historyKey, duration);

  const togglePlay = useCallback(() => {
    const video = videoRef.current;
    if (!video) return;
    if (video.paused) void session.current?.play();
    else video.pause();
  }, [session]);

  const seekBy = useCallback((delta: number) => {
    const video = videoRef.current;
    if (!video) return;
    const end = Number.isFinite(video.duration) ? video.duration : video.currentTime + Math.max(0, delta);
    video.currentTime = Math.min(end, Math.max(0, video.currentTime + delta));
  }, []);

  const changeVolume = useCallback((value: number) => {
    const video = videoRef.current;
    setVolume(value);
    setIsMuted(value === 0);
    if (video) {
      video.volume = value;
      video.muted = value === 0;
    }
  }, []);

  const toggleMute = useCallback(() => {
    const video = videoRef.current;
    const next = !isMuted;
    setIsMuted(next);
    if (video) video.muted = next;
  }, [isMuted]);

  useMediaControls(props.media, playing, {
    play: () => void session.current?.play(),
    pause: () => videoRef.current?.pause(),
    togglePlay,
  });

  useImperativeHandle(
    props.ref,
    () => ({
      play: () => session.current?.play() ?? Promise.resolve(),
      pause: () => videoRef.current?.pause(),
      toggleMute,
    }),
    [session, toggleMute],
  );

  const setFit = useCallback((next: VideoFit) => updateSettings({ aspectRatio: next }), [updateSettings]);

  // Inside the shell the window goes fullscreen through its one theater state
  // (the view's own toggle when it has one); in a browser the element does.
  const onToggleTheaterMode = props.onToggleTheaterMode;
  const toggleFullscreen = useCallback(async () => {
    if (isInShell()) {
      if (onToggleTheaterMode) onToggleTheaterMode();
      else toggleWindowTheater();
      return;
    }
    const container = containerRef.current;
    if (document.fullscreenElement) await document.exitFullscreen?.().catch(() => {});
    else await container?.requestFullscreen?.().catch(() => {});
  }, [onToggleTheaterMode]);

  const openInNativePlayer = useCallback(async () => {
    videoRef.current?.pause();
    try {
      await playInNativePlayer(nativePlayerArgs(src, title, settings, fit, props.channelHttp));
    } catch (error) {
      console.error("[Player] External player failed:", String(error));
      setNativeError(MESSAGES.nativeLaunchFailed);
    }
  }, [src, title, settings, fit, props.channelHttp]);

  const tryAgain = useCallback(() => {
    setNativeError(null);
    setBannerDismissed(false);
    retry();
  }, [retry]);

  const onDoubleClick = () => {
    if (props.onToggleTheaterMode) props.onToggleTheaterMode();
    else void toggleFullscreen();
  };

  const message = nativeError ?? state.errorMessage;
  const overlayShown = Boolean(message) || (state.stuck && !playing);
  const bannerShown = !overlayShown && state.stuck && playing && !bannerDismissed;
  const objectFit = theaterMode ? "contain" : fit;

  const renderControls = (openSettings: (() => void) | null) => (
    <PlayerControls
      visible={controls.visible}
      onFocusIn={controls.focusIn}
      onFocusOut={controls.focusOut}
      title={title}
      sourceInfo={props.sourceInfo}
      playing={playing}
      position={position}
      duration={duration}
      volume={volume}
      muted={isMuted}
      state={state}
      fit={fit}
      showStats={showStats}
      onTogglePlay={togglePlay}
      centreButton={clickPlays}
      onSeekBy={seekBy}
      onSeekTo={(t) => videoRef.current && (videoRef.current.currentTime = t)}
      onVolume={changeVolume}
      onToggleMute={toggleMute}
      onFit={setFit}
      onCycleFit={() => setFit(nextVideoFit(fit))}
      onToggleStats={() => setShowStats((v) => !v)}
      onSelectLevel={(i) => session.current?.selectLevel(i)}
      onAutoQuality={() => session.current?.selectAutomaticQuality()}
      onSelectAudio={(i) => session.current?.selectAudioTrack(i)}
      onSelectSubtitle={(i) => session.current?.selectSubtitle(i)}
      onOpenSettings={openSettings}
      onOpenNative={openInNativePlayer}
      onToggleFullscreen={toggleFullscreen}
      videoRef={videoRef}
    />
  );

  return (
    <div
      ref={containerRef}
      className={`kp-player${theaterMode ? " kp-player--theater" : ""}`}
      data-testid="video-player"
      onMouseMove={controls.poke}
      onMouseLeave={controls.leave}
      tabIndex={0}
      onKeyDown={(event) => {
        if (event.target !== event.currentTarget) return;
        if (event.key === "f" || event.key === "F") void toggleFullscreen();
        else if (event.key === " ") {
          event.preventDefault();
          togglePlay();
        }
      }}
    >
      <video
        ref={videoRef}
        className="kp-player__video"
        style={{ objectFit }}
        playsInline
        muted={isMuted}
        onClick={clickPlays ? togglePlay : undefined}
        onDoubleClick={onDoubleClick}
        onPlay={() => setPlaying(true)}
        onPlaying={() => setPlaying(true)}
        onPause={() => setPlaying(false)}
        onEnded={() => {
          setPlaying(false);
          props.onEnded?.();
        }}
        onTimeUpdate={(e) => setPosition(e.currentTarget.currentTime)}
        onDurationChange={(e) => setDuration(e.currentTarget.duration)}
        onLoadedMetadata={(e) => setDuration(e.currentTarget.duration)}
      />

      {/* Also while playing: a stream that runs dry shows it until it plays again. */}
      {state.loading && !message && (
        <div className="kp-player__loading" data-testid="player-loading">
          {poster && !playing ? <img className="kp-player__poster" src={poster} alt="" /> : null}
          <div className="kp-player__spinner" />
        </div>
      )}

      {showStats && <StatsOverlay stats={state.stats} onClose={() => setShowStats(false)} />}

      {offer !== null && <ResumePrompt seconds={offer} onResume={resume} onStartOver={startOver} />}

      {bannerShown && <TroubleBanner onOpenNative={openInNativePlayer} onDismiss={() => setBannerDismissed(true)} />}

      {overlayShown && (
        <ErrorOverlay
          message={message ?? MESSAGES.stuck}
          inShell={isInShell()}
          onOpenNative={openInNativePlayer}
          onTryAgain={tryAgain}
        />
      )}

      {inRouter ? <SettingsRoute>{(open) => renderControls(open)}</SettingsRoute> : renderControls(null)}
    </div>
  );
}
