// "Choose guide channel…": the user names the guide channel a channel should
// show when no rule finds it (or finds the wrong one). The likeliest keys
// come first; the choice is kept per source and can be removed.
import { useEffect, useMemo, useState } from "react";
import { CalendarSearch } from "lucide-react";
import { guideChoices, suggestedKeys, type GuideChannelEntry } from "../../data/guide/guide-choices";
import { Modal } from "../dialog/Modal";
import "./guide-mapping.css";

export interface GuideChannelDialogProps {
  channel: { name: string; streamId?: string | number; stream_id?: string | number };
  /** The guide channels of the source, or null while they load. */
  keys: readonly GuideChannelEntry[] | null;
  /** The key chosen earlier, if any. */
  current?: string;
  onChoose(guideKey: string): void;
  onRemove(): void;
  onClose(): void;
}

export function GuideChannelDialog(props: GuideChannelDialogProps) {
  const { channel, keys } = props;
  const [search, setSearch] = useState("");
  const streamId = channel.streamId ?? channel.stream_id;
  const suggested = useMemo(
    () => (keys ? suggestedKeys(channel.name, streamId, keys) : []),
    [keys, channel.name, streamId],
  );
  const [shown, setShown] = useState<GuideChannelEntry[]>([]);
  useEffect(() => setShown(keys ? guideChoices(suggested, keys, search) : []), [keys, suggested, search]);
  const suggestedSet = new Set(suggested);

  return (
    <Modal
      title="Choose guide channel…"
      icon={<CalendarSearch size={18} />}
      onClose={props.onClose}
      testId="guide-channel-dialog"
      footer={
        props.current ? (
          <button type="button" className="kp-btn" onClick={props.onRemove}>
            Remove mapping
          </button>
        ) : undefined
      }
    >
      <p className="gm__for">
        Guide for <strong>{channel.name}</strong>
        {props.current && (
          <>
            {" "}
            — now <code>{props.current}</code>
          </>
        )}
      </p>
      <input
        type="search"
        className="input gm__search"
        placeholder="Search guide channels by name or id"
        aria-label="Search guide channels"
        value={search}
        data-autofocus
        onChange={(event) => setSearch(event.target.value)}
      />
      {keys === null ? (
        <p className="gm__note">Loading guide channels...</p>
      ) : keys.length === 0 ? (
        <p className="gm__note">No guide downloaded for this source yet.</p>
      ) : shown.length === 0 ? (
        <p className="gm__note">No guide channel matches.</p>
      ) : (
        <ul className="gm__list" role="listbox" aria-label="Guide channels">
          {shown.map(({ key, name }) => (
            <li key={key}>
              <button
                type="button"
                role="option"
                aria-selected={key === props.current}
                className={`gm__choice${key === props.current ? " gm__choice--current" : ""}`}
                onClick={() => props.onChoose(key)}
              >
                <span>
                  {name && name !== key ? <strong>{name}</strong> : null} <code>{key}</code>
                </span>
                {suggestedSet.has(key) && <span className="gm__hint">Suggested</span>}
              </button>
            </li>
          ))}
        </ul>
      )}
    </Modal>
  );
}
