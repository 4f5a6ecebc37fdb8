// The two ways a movie plays: mpv laid over the window, under a transparent
// area with controls at its foot, or the window's own player with its
// "Playback Error" panel.
import { useState } from "react";
import { FastForward, Info, Pause, Play, Rewind, Square, Subtitles, X } from "lucide-react";
import { HeaderBar } from "../frame/header/HeaderBar";
import { decodeDisplayText } from "../frame/decode-display-text";
import { showToast } from "../frame/toasts/toast";
import { maskAddress } from "../player/mask-address";
import { VideoPlayer } from "../player/VideoPlayer";
import { clipboard, openAddress } from "../shell";
import type { MovieRecord } from "../state/types";
import { sendMpvCommand, type InternalPlayback } from "./use-movie-playback";

export const MPV_INSTALL_PAGE = "https://mpv.io/installation/";

export function NativeOverlay({ movie, url, onStop }: { movie: MovieRecord; url: string; onStop(): void }) {
  const [paused, setPaused] = useState(false);
  const [info, setInfo] = useState(false);
  const name = decodeDisplayText(movie.name);
  return (
    <div className="ct-native" data-testid="movie-native">
      <HeaderBar darker />
      <div className="ct-native__area">
        <div className="ct-native__bar" role="toolbar" aria-label="Playback controls">
          <span className="ct-native__title">{name}</span>
          <button type="button" title="Back 10 seconds" onClick={() => sendMpvCommand("seek", -10, "relative")}>
            <Rewind size={18} />
          </button>
          <button
            type="button"
            title={paused ? "Play" : "Pause"}
            onClick={() => {
              sendMpvCommand("cycle", "pause");
              setPaused((p) => !p);
            }}
          >
            {paused ? <Play size={18} /> : <Pause size={18} />}
          </button>
          <button type="button" title="Forward 10 seconds" onClick={() => sendMpvCommand("seek", 10, "relative")}>
            <FastForward size={18} />
          </button>
          <button type="button" title="Cycle Subtitles (CC)" onClick={() => sendMpvCommand("cycle", "sub")}>
            <Subtitles size={18} />
          </button>
          <button type="button" title="Show Stream Info" onClick={() => setInfo((v) => !v)}>
            <Info size={18} />
          </button>
          <button type="button" title="Stop Playback" className="ct-native__stop" onClick={onStop}>
            <Square size={18} />
          </button>
        </div>
        {info && (
          <div className="ct-native__info" role="dialog" aria-label="Stream Debug Info">
            <h3>Stream Debug Info</h3>
            <dl>
              <dt>Name:</dt>
              <dd>{name}</dd>
              <dt>Stream ID:</dt>
              <dd>{String(movie.stream_id)}</dd>
              <dt>Ext:</dt>
              <dd>{String(movie.container_extension || "mp4")}</dd>
              <dt>URL:</dt>
              <dd className="ct-native__url">{maskAddress(url)}</dd>
            </dl>
            <button
              type="button"
              className="btn btn--small"
              onClick={() =>
                clipboard
                  .writeText(url)
                  .then(() => showToast({ title: "URL copied to clipboard", type: "success" }))
                  .catch((error) => console.error("[Movies] Copy failed:", String(error)))
              }
            >
              Copy URL
            </button>
          </div>
        )}
      </div>
    </div>
  );
}

export interface InternalPlayerProps {
  playback: InternalPlayback;
  theater: boolean;
  onToggleTheater(): void;
  onError(): void;
  onTryExternal(): void;
  onClose(): void;
}

export function InternalPlayer({
  playback,
  theater,
  onToggleTheater,
  onError,
  onTryExternal,
  onClose,
}: InternalPlayerProps) {
  const { movie } = playback;
  return (
    <div className={`ct-player${theater ? " ct-player--theater" : ""}`} data-testid="movie-player">
      <button type="button" className="btn btn--ghost ct-player__close" onClick={onClose}>
        <X size={16} /> Close Player
      </button>
      {playback.error ? (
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
            <button type="button" className="btn btn--ghost" onClick={onClose}>
              Back
            </button>
          </div>
        </div>
      ) : (
        <VideoPlayer
          src={playback.address}
          poster={movie.stream_icon as string | undefined}
          title={decodeDisplayText(movie.name)}
          autoPlay
          theaterMode={theater}
          onToggleTheaterMode={onToggleTheater}
          onError={onError}
          historyKey={{ type: "movie", itemId: movie.stream_id }}
        />
      )}
    </div>
  );
}
