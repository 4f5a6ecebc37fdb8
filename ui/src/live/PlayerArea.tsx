// The player column: the in-window player with the channel's overlays, its
// buttons, "Now & Next" and the stream-unavailable panel.
import { useCallback, useEffect, useLayoutEffect, useRef, useState, type MutableRefObject, type Ref } from "react";
import { CalendarClock, ExternalLink, History, Maximize2, Pin, Star, Tv, X } from "lucide-react";
import type { MediaItem } from "../player/media-session";
import { VideoPlayer, type VideoPlayerHandle } from "../player/VideoPlayer";
import { ProxiedImage } from "../components/image/ProxiedImage";
import { decodeDisplayText } from "../frame/decode-display-text";
import type { LiveChannel } from "./live-channel";
import { isReadableDescription, type NowNextEntry } from "./programme-rules";

const INFO_SHOWN_MS = 5000;

export interface PlayerAreaProps {
  channel: LiveChannel | null;
  address: string;
  autoplay: boolean;
  playerError: boolean;
  theater: boolean;
  miniGuideOpen: boolean;
  alwaysOnTop: boolean;
  favorite: boolean;
  nowNext: NowNextEntry[];
  source: { name: string; type: string };
  playerRef: Ref<VideoPlayerHandle>;
  /**
   * Set as this area goes while the focus is inside it; the next area (the
   * next channel's) then gives its player the focus, so keys keep working.
   */
  focusCarry?: MutableRefObject<boolean>;
  miniGuide?: React.ReactNode;
  /** Raised by the information key: the channel's overlay shows again, in theater mode too. */
  infoRequest?: number;
  /** The typed channel number or a short notice, shown large over the player. */
  zapText?: string;
  /** The channel played before this one, offered by "Last channel". */
  lastChannelName?: string;
  onLastChannel?(): void;
  /** Next, Previous and Stop of the desktop's media controls. */
  onMediaNext?(): void;
  onMediaPrevious?(): void;
  onPlayerError(reason: string): void;
  onTryAgain(): void;
  onTryNative(): void;
  onTryAnother(): void;
  onClose(): void;
  onToggleTheater(): void;
  onShowChannelList(): void;
  onOpenExternal(): void;
  onToggleFavorite(): void;
  onToggleAlwaysOnTop(): void;
  onToggleMiniGuide(): void;
  /** Set while a past programme of the channel's archive plays instead of the live stream. */
  catchUpTitle?: string;
  onBackToLive?(): void;
}

function clockText(date: Date): string {
  return date.toLocaleTimeString("en-US", { hour: "2-digit", minute: "2-digit" });
}

function startText(entry: NowNextEntry | undefined): string | null {
  if (!entry) return null;
  const seconds = Number(entry.start_timestamp);
  const start = Number.isFinite(seconds) && seconds > 0 ? seconds * 1000 : entry.start;
  return start ? clockText(new Date(start)) : null;
}

function Clock() {
  const [now, setNow] = useState(() => new Date());
  useEffect(() => {
    const timer = setInterval(() => setNow(new Date()), 1000);
    return () => clearInterval(timer);
  }, []);
  return <span className="lt-clock">{clockText(now)}</span>;
}

export function PlayerArea(props: PlayerAreaProps) {
  const { channel, focusCarry } = props;
  const [infoVisible, setInfoVisible] = useState(false);

  // Each channel gets a fresh area: without this, channel up and down by the
  // arrows would leave the focus on the page body after the first change.
  const area = useRef<HTMLElement>(null);
  useLayoutEffect(() => {
    const element = area.current;
    if (focusCarry?.current) {
      focusCarry.current = false;
      element?.querySelector<HTMLElement>("[data-testid=video-player]")?.focus();
    }
    return () => {
      if (focusCarry) focusCarry.current = element?.contains(document.activeElement) ?? false;
    };
  }, [focusCarry]);
  const infoTimer = useRef<ReturnType<typeof setTimeout> | null>(null);

  const showInfo = useCallback(() => {
    setInfoVisible(true);
    if (infoTimer.current) clearTimeout(infoTimer.current);
    infoTimer.current = setTimeout(() => setInfoVisible(false), INFO_SHOWN_MS);
  }, []);

  const [asked, setAsked] = useState(false);
  useEffect(() => {
    if (!props.infoRequest) return;
    setAsked(true);
    showInfo();
  }, [props.infoRequest, showInfo]);
  useEffect(() => {
    if (!infoVisible) setAsked(false);
  }, [infoVisible]);

  // A new channel shows its name for a while.
  const channelId = channel?.id;
  useEffect(() => {
    if (channelId !== undefined) showInfo();
    return () => {
      if (infoTimer.current) clearTimeout(infoTimer.current);
    };
  }, [channelId, showInfo]);

  // Theater mode takes away the button that entered it, and leaving brings it
  // back: focus follows to the way out, or back to the toggle.
  const theaterToggle = useRef<HTMLButtonElement>(null);
  const showList = useRef<HTMLButtonElement>(null);
  const wasTheater = useRef(props.theater);
  useEffect(() => {
    if (wasTheater.current === props.theater) return;
    wasTheater.current = props.theater;
    const active = document.activeElement;
    if (active && active !== document.body && active.isConnected) return;
    (props.theater ? showList : theaterToggle).current?.focus();
  }, [props.theater]);

  if (!channel) {
    return (
      <section className="lt-player lt-player--empty" ref={area}>
        <span className="lt-player__icon">📺</span>
        <p>Select a channel to start watching</p>
      </section>
    );
  }

  const [now, next] = props.nowNext;
  const media: MediaItem = {
    title: decodeDisplayText(channel.name),
    artist: decodeDisplayText(now?.title) || undefined,
    artUrl: channel.logo || undefined,
    onNext: props.onMediaNext,
    onPrevious: props.onMediaPrevious,
    onStop: props.onClose,
  };
  const showTopRight = !props.theater || props.miniGuideOpen;

  return (
    <section className={`lt-player${props.theater ? " lt-player--theater" : ""}`} onMouseMove={showInfo} ref={area}>
      <div className="lt-player__stage">
        {props.playerError ? (
          <div className="lt-unavailable" role="alert">
            <h3>Stream Unavailable</h3>
            <p>Unable to connect to this channel using the internal player.</p>
            <div className="lt-unavailable__actions">
              <button type="button" className="kp-btn kp-btn--primary" onClick={props.onTryAgain}>
                Try Again
              </button>
              <button type="button" className="kp-btn" onClick={props.onTryNative}>
                Try Native Player
              </button>
              <button type="button" className="kp-btn" onClick={props.onTryAnother}>
                Try Another Channel
              </button>
            </div>
          </div>
        ) : (
          <VideoPlayer
            ref={props.playerRef}
            src={props.address}
            poster={channel.logo}
            title={props.theater ? channel.name : undefined}
            autoPlay={props.autoplay}
            theaterMode={props.theater}
            onToggleTheaterMode={props.onToggleTheater}
            onError={props.onPlayerError}
            channelHttp={channel.http}
            sourceInfo={props.source}
            media={media}
          />
        )}

        {(!props.theater || asked) && infoVisible && (
          <div className="lt-info" data-testid="channel-info">
            <ProxiedImage src={channel.logo} alt="" className="lt-info__logo" fallback={<Tv size={28} />} />
            <div>
              <div className="lt-info__name">{decodeDisplayText(channel.name)}</div>
              <div className="lt-info__group">{channel.group}</div>
              {props.catchUpTitle !== undefined && (
                <div className="lt-info__programme">
                  <span>Catch-up</span> {decodeDisplayText(props.catchUpTitle)}
                </div>
              )}
              {asked && now?.title && (
                <div className="lt-info__programme">
                  <span>Now</span> {decodeDisplayText(now.title)}
                </div>
              )}
              {asked && next?.title && (
                <div className="lt-info__programme">
                  <span>Next</span> {decodeDisplayText(next.title)}
                </div>
              )}
            </div>
          </div>
        )}

        {props.zapText && (
          <div className="lt-zap" role="status" data-testid="zap-overlay">
            {props.zapText}
          </div>
        )}

        {props.catchUpTitle !== undefined && (
          <div className="lt-catchup" data-testid="catch-up-playing">
            <History size={14} aria-hidden="true" />
            <span className="lt-catchup__title">{decodeDisplayText(props.catchUpTitle)}</span>
            <button type="button" title="Back to live (Escape)" onClick={props.onBackToLive}>
              LIVE
            </button>
          </div>
        )}

        {showTopRight && (
          <div className="lt-actions">
            <button type="button" title="Close player" onClick={props.onClose}>
              <X size={16} />
            </button>
            <button
              ref={theaterToggle}
              type="button"
              title="Theater mode (press Escape to exit)"
              onClick={props.onToggleTheater}
            >
              <Maximize2 size={16} />
            </button>
            <button type="button" title="Open in external player" onClick={props.onOpenExternal}>
              <ExternalLink size={16} />
            </button>
            <button
              type="button"
              title={props.favorite ? "Remove from favorites" : "Add to favorites"}
              onClick={props.onToggleFavorite}
            >
              <Star size={16} fill={props.favorite ? "currentColor" : "none"} />
            </button>
            <button
              type="button"
              title="Keep window on top"
              aria-pressed={props.alwaysOnTop}
              onClick={props.onToggleAlwaysOnTop}
            >
              <Pin size={16} />
            </button>
            <button type="button" title="Guide" aria-pressed={props.miniGuideOpen} onClick={props.onToggleMiniGuide}>
              <CalendarClock size={16} />
            </button>
            {props.lastChannelName && props.onLastChannel && (
              <button
                type="button"
                title={`Last channel: ${decodeDisplayText(props.lastChannelName)} (Backspace)`}
                aria-label="Last channel"
                onClick={props.onLastChannel}
              >
                <History size={16} />
              </button>
            )}
            <Clock />
          </div>
        )}

        {props.theater && !props.miniGuideOpen && (
          <button ref={showList} type="button" className="lt-show-list kp-btn" onClick={props.onShowChannelList}>
            Show channel list
          </button>
        )}

        {props.miniGuideOpen && <div className="lt-mini-guide">{props.miniGuide}</div>}
      </div>

      {!props.theater && !props.miniGuideOpen && (
        <div className="lt-now-next" aria-label="Now & Next">
          <h3>Now &amp; Next</h3>
          <div className="lt-now-next__boxes">
            <div className="lt-now-next__box">
              <span className="lt-now-next__time">{startText(now) ?? "LIVE"}</span>
              <span className="lt-now-next__mark">NOW</span>
              <strong>{decodeDisplayText(now?.title) || "Live Broadcast"}</strong>
              {isReadableDescription(decodeDisplayText(now?.description)) && (
                <p>{decodeDisplayText(now?.description)}</p>
              )}
            </div>
            <div className="lt-now-next__box">
              <span className="lt-now-next__mark">Up Next</span>
              {startText(next) && <span className="lt-now-next__time">{startText(next)}</span>}
              <strong>{decodeDisplayText(next?.title) || "Coming Soon"}</strong>
            </div>
          </div>
        </div>
      )}
    </section>
  );
}
