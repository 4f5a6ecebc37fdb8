// The two ways an episode plays: mpv laid over the window under the shared
// controls with the episode before and after, or the window's own player,
// which plays on to the next episode when the setting asks for it.
import { X } from "lucide-react";
import { HeaderBar } from "../frame/header/HeaderBar";
import { decodeDisplayText } from "../frame/decode-display-text";
import { showToast } from "../frame/toasts/toast";
import { ExternalControls } from "../player/ExternalControls";
import { PlaybackErrorPanel } from "../player/PlaybackErrorPanel";
import { VideoPlayer } from "../player/VideoPlayer";
import type { ExternalPlayback } from "../player/use-external-playback";
import { episodeTitleOf, type PlayingEpisode } from "./series-session";
import type { InternalEpisode } from "./use-series-playback";

export interface EpisodeOverlayProps {
  playing: ExternalPlayback<PlayingEpisode>;
  onStop(): void;
  onPrevious(): void;
  onNext(): void;
}

export function EpisodeOverlay({ playing, onStop, onPrevious, onNext }: EpisodeOverlayProps) {
  return (
    <ExternalControls
      header={<HeaderBar darker />}
      title={decodeDisplayText(episodeTitleOf(playing.item))}
      url={playing.url}
      urlFirst
      info={[
        ["ID:", String(playing.item.episode.id)],
        ["Ext:", String(playing.item.episode.container_extension || "mp4")],
      ]}
      testId="series-native"
      onStop={onStop}
      onPrevious={onPrevious}
      onNext={onNext}
      onCopied={() => showToast({ title: "URL copied to clipboard", type: "success" })}
    />
  );
}

/** "Season 1, Episode 2 - Title" above the window's player. */
export function episodeCaption({ season, episode }: Pick<PlayingEpisode, "season" | "episode">): string {
  const base = `Season ${season}, Episode ${String(episode.episode_num ?? "")}`;
  return episode.title ? `${base} - ${String(episode.title)}` : base;
}

export interface EpisodePlayerProps {
  playback: InternalEpisode;
  theater: boolean;
  onToggleTheater(): void;
  onError(): void;
  onEnded(): void;
  onTryExternal(): void;
  onClose(): void;
  /** The episode after and before, for the desktop's media controls. */
  onNext?(): void;
  onPrevious?(): void;
}

export function EpisodePlayer(props: EpisodePlayerProps) {
  const { playback, theater } = props;
  const episode = playback.item;
  return (
    <div className={`ct-player${theater ? " ct-player--theater" : ""}`} data-testid="series-player">
      <div className="sr-player__caption">
        <strong>{decodeDisplayText(episode.series.name)}</strong>
        <span>{decodeDisplayText(episodeCaption(episode))}</span>
      </div>
      <button type="button" className="btn btn--ghost ct-player__close" onClick={props.onClose}>
        <X size={16} /> Close Player
      </button>
      {playback.error ? (
        <PlaybackErrorPanel backLabel="Back to Series" onTryExternal={props.onTryExternal} onBack={props.onClose} />
      ) : (
        <VideoPlayer
          src={playback.address}
          poster={(episode.series.cover ?? undefined) as string | undefined}
          title={decodeDisplayText(episodeTitleOf(episode))}
          autoPlay
          theaterMode={theater}
          onToggleTheaterMode={props.onToggleTheater}
          onError={props.onError}
          onEnded={props.onEnded}
          historyKey={{ type: "series", itemId: episode.series.series_id }}
          media={{
            title: decodeDisplayText(episodeTitleOf(episode)),
            artUrl: (episode.series.cover ?? undefined) as string | undefined,
            onNext: props.onNext,
            onPrevious: props.onPrevious,
            onStop: props.onClose,
          }}
        />
      )}
    </div>
  );
}
