// The two ways a movie plays: mpv laid over the window, under the shared
// external-player controls, or the window's own player with its
// "Playback Error" panel.
import { X } from "lucide-react";
import { HeaderBar } from "../frame/header/HeaderBar";
import { decodeDisplayText } from "../frame/decode-display-text";
import { showToast } from "../frame/toasts/toast";
import { ExternalControls } from "../player/ExternalControls";
import { PlaybackErrorPanel } from "../player/PlaybackErrorPanel";
import { VideoPlayer } from "../player/VideoPlayer";
import type { MovieRecord } from "../state/types";
import type { InternalMovie } from "./use-movie-playback";

export function NativeOverlay({ movie, url, onStop }: { movie: MovieRecord; url: string; onStop(): void }) {
  const name = decodeDisplayText(movie.name);
  return (
    <ExternalControls
      header={<HeaderBar darker />}
      title={name}
      url={url}
      info={[
        ["Name:", name],
        ["Stream ID:", String(movie.stream_id)],
        ["Ext:", String(movie.container_extension || "mp4")],
      ]}
      testId="movie-native"
      onStop={onStop}
      onCopied={() => showToast({ title: "URL copied to clipboard", type: "success" })}
    />
  );
}

export interface InternalPlayerProps {
  playback: InternalMovie;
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
  const movie = playback.item;
  return (
    <div className={`ct-player${theater ? " ct-player--theater" : ""}`} data-testid="movie-player">
      <button type="button" className="btn btn--ghost ct-player__close" onClick={onClose}>
        <X size={16} /> Close Player
      </button>
      {playback.error ? (
        <PlaybackErrorPanel backLabel="Back" onTryExternal={onTryExternal} onBack={onClose} />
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
          media={{
            title: decodeDisplayText(movie.name),
            artUrl: (movie.stream_icon as string | undefined) || undefined,
            onStop: onClose,
          }}
        />
      )}
    </div>
  );
}
