// The controls over an item playing in the external player, which lies
// under a transparent area below the header: pointing at the bottom shows
// seek, pause, subtitles, stream information and stop, and for series the
// episode before and after.
import { useState, type ReactNode } from "react";
import { FastForward, Info, Pause, Play, Rewind, SkipBack, SkipForward, Square, Subtitles } from "lucide-react";
import { clipboard } from "../shell";
import { sendMpvCommand } from "./core-commands";
import { maskAddress } from "./mask-address";

export interface ExternalControlsProps {
  header: ReactNode;
  title: string;
  /** The upstream address: shown masked, copied whole. */
  url: string;
  /** Rows of the stream information, and whether "URL:" comes first or last. */
  info: [label: string, value: string][];
  urlFirst?: boolean;
  testId: string;
  onStop(): void;
  onPrevious?(): void;
  onNext?(): void;
  onCopied(): void;
}

export function ExternalControls(props: ExternalControlsProps) {
  const [paused, setPaused] = useState(false);
  const [info, setInfo] = useState(false);
  const urlRow = (
    <div className="ct-native__row">
      <dt>URL:</dt>
      <dd className="ct-native__url">{maskAddress(props.url)}</dd>
    </div>
  );
  return (
    <div className="ct-native" data-testid={props.testId}>
      {props.header}
      <div className="ct-native__area">
        <div className="ct-native__bar" role="toolbar" aria-label="Playback controls">
          <span className="ct-native__title">{props.title}</span>
          {props.onPrevious && (
            <button type="button" title="Previous Episode" onClick={props.onPrevious}>
              <SkipBack size={18} />
            </button>
          )}
          <button
            type="button"
            title="Back 10 seconds"
            onClick={() => sendMpvCommand({ command: "seek", seconds: -10 })}
          >
            <Rewind size={18} />
          </button>
          <button
            type="button"
            title={paused ? "Play" : "Pause"}
            onClick={() => {
              sendMpvCommand({ command: "pause" });
              setPaused((p) => !p);
            }}
          >
            {paused ? <Play size={18} /> : <Pause size={18} />}
          </button>
          <button
            type="button"
            title="Forward 10 seconds"
            onClick={() => sendMpvCommand({ command: "seek", seconds: 10 })}
          >
            <FastForward size={18} />
          </button>
          {props.onNext && (
            <button type="button" title="Next Episode" onClick={props.onNext}>
              <SkipForward size={18} />
            </button>
          )}
          <button type="button" title="Cycle Subtitles (CC)" onClick={() => sendMpvCommand({ command: "subtitles" })}>
            <Subtitles size={18} />
          </button>
          <button type="button" title="Show Stream Info" onClick={() => setInfo((v) => !v)}>
            <Info size={18} />
          </button>
          <button type="button" title="Stop Playback" className="ct-native__stop" onClick={props.onStop}>
            <Square size={18} />
          </button>
        </div>
        {info && (
          <div className="ct-native__info" role="dialog" aria-label="Stream Debug Info">
            <h3>Stream Debug Info</h3>
            <dl>
              {props.urlFirst && urlRow}
              {props.info.map(([label, value]) => (
                <div key={label} className="ct-native__row">
                  <dt>{label}</dt>
                  <dd>{value}</dd>
                </div>
              ))}
              {!props.urlFirst && urlRow}
            </dl>
            <button
              type="button"
              className="btn btn--small"
              onClick={() =>
                clipboard
                  .writeText(props.url)
                  .then(props.onCopied)
                  .catch((error) => console.error("[Player] Copy failed:", String(error)))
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
