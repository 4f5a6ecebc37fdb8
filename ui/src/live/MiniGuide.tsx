// The mini guide over the player: the channels around the current one against
// eight half-hour slots. A channel's name plays it; a bell on a programme that
// has not started sets or removes its reminder; a programme the channel's
// archive still holds is marked and plays from its start (catch-up).
import { useEffect } from "react";
import { Bell, BellRing, History, Link2, RefreshCw, X } from "lucide-react";
import { ProxiedImage } from "../components/image/ProxiedImage";
import { decodeDisplayText } from "../frame/decode-display-text";
import { useGuideReminders, type RemindableProgramme, type ReminderMap } from "../frame/guide/programme-reminders";
import { timeOf } from "../data/guide/programmes";
import { isCatchUpOffered, type CatchUpProgramme } from "../data/xtream/timeshift";
import { channelKeyOf, type LiveChannel } from "./live-channel";
import type { ProgrammeMap } from "./mini-guide-load";
import { clockText, rowColour, slotProgramme, slotStarts } from "./mini-guide-rules";

const SCROLL_DELAY_MS = 100;

export interface MiniGuideProps {
  channels: readonly LiveChannel[];
  current: LiveChannel | null;
  programmes: ProgrammeMap;
  loading: boolean;
  refreshing: boolean;
  loaded: boolean;
  status: string;
  now: number;
  /** Off: an ordinary full-width block instead of a layer over the player. */
  overlay?: boolean;
  reminders: ReminderMap;
  onRefresh(): void;
  onClose(): void;
  onPlay(channel: LiveChannel): void;
  /** Plays a past programme of the channel's archive from its start. */
  onCatchUp?(channel: LiveChannel, programme: CatchUpProgramme): void;
  onToggleReminder(programme: RemindableProgramme, channel: LiveChannel): void;
  /** Offered on channels without programmes and on those given a guide channel by hand. */
  onChooseGuide?(channel: LiveChannel): void;
  isMapped?(channel: LiveChannel): boolean;
}

export const rowId = (channel: LiveChannel) => `miniguide-channel-${channel.id}`;

export function MiniGuide(props: MiniGuideProps) {
  const { channels, current, programmes, now } = props;
  const slots = slotStarts(now);
  const busy = props.loading || props.refreshing;
  const empty = Object.keys(programmes).length === 0;

  const showsRows = !(empty && (props.loading || !props.loaded));
  const currentId = current?.id;
  // Rows may appear only when the data has come: the scroll waits for them.
  useEffect(() => {
    if (currentId === undefined || !showsRows) return;
    const timer = setTimeout(() => {
      document.getElementById(`miniguide-channel-${currentId}`)?.scrollIntoView({ block: "center" });
    }, SCROLL_DELAY_MS);
    return () => clearTimeout(timer);
  }, [currentId, showsRows]);

  return (
    <div className={`mg${props.overlay === false ? " mg--block" : ""}`} data-testid="mini-guide">
      <header className="mg__header">
        <h3>TV Guide</h3>
        {props.status && (
          <span className="mg__status" role="status">
            {busy && <span className="mg__spinner" aria-hidden="true" />}
            {props.status}
          </span>
        )}
        <button type="button" className="kp-btn" disabled={busy} onClick={props.onRefresh}>
          <RefreshCw size={14} /> Refresh EPG
        </button>
        <button type="button" className="mg__close" title="Close" aria-label="Close" onClick={props.onClose}>
          <X size={16} />
        </button>
      </header>
      {!showsRows ? (
        <div className="mg__loading">Loading EPG data...</div>
      ) : (
        <div className="mg__body">
          <div className="mg__row mg__row--head">
            <div className="mg__channel">Channels</div>
            {slots.map((slot) => (
              <div key={slot} className="mg__cell mg__cell--head">
                {clockText(slot)}
              </div>
            ))}
          </div>
          {channels.map((channel, index) => {
            const key = channelKeyOf(channel as unknown as Record<string, unknown>);
            const list = programmes[key];
            const isCurrent = channel.id === currentId;
            return (
              <div
                key={channel.id}
                id={rowId(channel)}
                className={`mg__row${isCurrent ? " mg__row--current" : ""}`}
                style={{ background: rowColour(index) }}
              >
                <div className="mg__channel" style={{ background: rowColour(index) }}>
                  <button type="button" className="mg__play" onClick={() => props.onPlay(channel)}>
                    <ProxiedImage
                      src={channel.logo}
                      alt=""
                      className="mg__logo"
                      fallback={<span className="mg__num">{channel.num ?? "#"}</span>}
                    />
                    <span className="mg__name">{decodeDisplayText(channel.name)}</span>
                  </button>
                  {props.onChooseGuide && (!list?.length || props.isMapped?.(channel)) && (
                    <button
                      type="button"
                      className="mg__map"
                      title="Choose guide channel…"
                      aria-label={`Choose guide channel for ${channel.name}`}
                      onClick={() => props.onChooseGuide?.(channel)}
                    >
                      <Link2 size={14} />
                    </button>
                  )}
                </div>
                {slots.map((slot) => {
                  const programme = slotProgramme(list, slot);
                  if (!programme) {
                    return (
                      <div key={slot} className="mg__cell mg__cell--empty">
                        No Data
                      </div>
                    );
                  }
                  const start = timeOf(programme.start);
                  const end = timeOf(programme.end);
                  const id = programme.id ?? `${key}-${start}`;
                  const reminded = props.reminders.has(id);
                  const catchUp =
                    props.onCatchUp && isCatchUpOffered({ start, end }, channel.archiveDays ?? 0, now)
                      ? { start, end, title: programme.title }
                      : null;
                  const title = decodeDisplayText(programme.title);
                  return (
                    <div key={slot} className={`mg__cell${catchUp ? " mg__cell--catchup" : ""}`}>
                      {catchUp ? (
                        <button
                          type="button"
                          className="mg__title mg__catchup"
                          title={`Watch from the start (catch-up): ${title}`}
                          onClick={() => props.onCatchUp?.(channel, catchUp)}
                        >
                          <History size={12} aria-label="catch-up" />
                          {title}
                        </button>
                      ) : (
                        <span className="mg__title">{title}</span>
                      )}
                      <span className="mg__time">
                        {clockText(programme.start)} - {clockText(programme.end)}
                      </span>
                      {start > now && (
                        <button
                          type="button"
                          className={`mg__bell${reminded ? " mg__bell--set" : ""}`}
                          title={reminded ? "Remove reminder" : "Set reminder"}
                          aria-pressed={reminded}
                          onClick={() => props.onToggleReminder({ id, title: programme.title, start }, channel)}
                        >
                          {reminded ? <BellRing size={12} /> : <Bell size={12} />}
                        </button>
                      )}
                    </div>
                  );
                })}
              </div>
            );
          })}
        </div>
      )}
    </div>
  );
}

/** The mini guide with the reminders it marks, read while it is open. */
export function MiniGuidePanel(props: Omit<MiniGuideProps, "reminders" | "onToggleReminder">) {
  const { reminders, toggle } = useGuideReminders();
  return (
    <MiniGuide
      {...props}
      reminders={reminders}
      onToggleReminder={(programme, channel) => void toggle(programme, { name: channel.name, id: channel.id })}
    />
  );
}
