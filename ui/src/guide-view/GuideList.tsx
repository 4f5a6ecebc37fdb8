// The list mode: one card a channel with what runs now and, on demand, the
// next four hours and the day's programmes its archive holds (catch-up).
// Cards are virtualised and measured (an open card is taller).
import { useRef } from "react";
import { useVirtualizer } from "@tanstack/react-virtual";
import { Bell, BellOff, ChevronDown, ChevronRight, History, Play } from "lucide-react";
import { ProxiedImage } from "../components/image/ProxiedImage";
import { decodeDisplayText } from "../frame/decode-display-text";
import type { ViewProgramme } from "./guide-programmes";
import type { ReminderMap } from "../frame/guide/programme-reminders";
import {
  canCatchUp,
  canRemind,
  catchUpList,
  channelKey,
  clockTime,
  listCard,
  minutesOf,
  type GuideChannel,
} from "./guide-rules";

const HOUR = 3_600_000;

export interface GuideListProps {
  channels: readonly GuideChannel[];
  programmesOf(channel: GuideChannel): readonly ViewProgramme[];
  dayStart: number;
  dayEnd: number;
  now: number;
  reminders: ReminderMap;
  openUpcoming: ReadonlySet<string>;
  onToggleUpcoming(key: string): void;
  onOpen(channel: GuideChannel): void;
  /** Plays a programme the channel's archive holds from its start. */
  onCatchUp?(programme: ViewProgramme, channel: GuideChannel): void;
  onToggleReminder(programme: ViewProgramme, channel: GuideChannel): void;
}

export function GuideList(props: GuideListProps) {
  const scrollRef = useRef<HTMLDivElement | null>(null);
  const cards = useVirtualizer({
    count: props.channels.length,
    getScrollElement: () => scrollRef.current,
    estimateSize: () => 150,
    initialRect: { width: 1000, height: typeof window === "undefined" ? 800 : window.innerHeight },
    overscan: 4,
  });
  if (props.channels.length === 0) return <p className="gv-message">Loading channels...</p>;

  const bell = (programme: ViewProgramme, channel: GuideChannel) => {
    if (!canRemind(programme, props.now)) return null;
    const on = props.reminders.has(programme.id);
    const label = on ? "Remove reminder" : "Set reminder (5 min before)";
    return (
      <button
        type="button"
        className={`gv-bell${on ? " gv-bell--on" : ""}`}
        title={label}
        aria-label={label}
        onClick={(e) => {
          e.stopPropagation();
          props.onToggleReminder(programme, channel);
        }}
      >
        {on ? <BellOff size={14} /> : <Bell size={14} />}
      </button>
    );
  };

  const catchUpButton = (programme: ViewProgramme, channel: GuideChannel, label: string) =>
    props.onCatchUp && canCatchUp(programme, channel, props.now) ? (
      <button
        type="button"
        className="gv-catchup"
        title={`Watch from the start (catch-up): ${decodeDisplayText(programme.title)}`}
        onClick={(e) => {
          e.stopPropagation();
          props.onCatchUp?.(programme, channel);
        }}
      >
        <History size={12} aria-hidden="true" /> {label}
      </button>
    ) : null;

  return (
    <div ref={scrollRef} className="gv-list" data-testid="guide-list">
      <div style={{ height: cards.getTotalSize(), position: "relative" }}>
        {cards.getVirtualItems().map((item) => {
          const channel = props.channels[item.index];
          const key = channelKey(channel);
          const card = listCard(props.programmesOf(channel), props.dayStart, props.dayEnd, props.now);
          const open = props.openUpcoming.has(key);
          // The archive's list opens through the same set, under its own key.
          const pastKey = `catch-up:${key}`;
          const pastOpen = props.openUpcoming.has(pastKey);
          const past = props.onCatchUp ? catchUpList(card, channel, props.now) : [];
          return (
            <div
              key={item.key}
              ref={cards.measureElement}
              data-index={item.index}
              className="gv-card"
              style={{ transform: `translateY(${item.start}px)` }}
              // The card opens its channel on a click; "Watch" is its keyboard way.
              onClick={() => props.onOpen(channel)}
            >
              <div className="gv-card__head">
                <span className="gv-card__logo">
                  <ProxiedImage src={channel.stream_icon as string} alt="" loading="lazy" fallback="No Logo" />
                </span>
                <strong className="gv-card__name">{decodeDisplayText(channel.name)}</strong>
                <button
                  type="button"
                  className="kp-btn kp-btn--primary gv-card__watch"
                  onClick={(e) => {
                    e.stopPropagation();
                    props.onOpen(channel);
                  }}
                >
                  <Play size={14} /> Watch
                </button>
              </div>
              {card.day.length === 0 && !card.live ? (
                <p className="gv-card__empty">No EPG data available</p>
              ) : (
                <>
                  {card.live ? (
                    <div className="gv-card__live">
                      <span className="gv-live-badge">LIVE NOW</span>
                      <span className="gv-card__time">
                        {clockTime(card.live.start)} - {clockTime(card.live.end)}
                      </span>
                      <strong>{decodeDisplayText(card.live.title)}</strong>
                      {catchUpButton(card.live, channel, "From start")}
                      {card.live.description && <p>{decodeDisplayText(card.live.description)}</p>}
                    </div>
                  ) : (
                    <p className="gv-card__empty">No current program information</p>
                  )}
                  {card.upcoming.length > 0 && (
                    <button
                      type="button"
                      className="gv-card__toggle"
                      aria-expanded={open}
                      onClick={(e) => {
                        e.stopPropagation();
                        props.onToggleUpcoming(key);
                      }}
                    >
                      {open ? <ChevronDown size={14} /> : <ChevronRight size={14} />} NEXT 4 HOURS{" "}
                      <span>({card.upcoming.length} programs)</span>{" "}
                      <span className="gv-card__span">
                        {clockTime(props.now)} - {clockTime(props.now + 4 * HOUR)}
                      </span>
                    </button>
                  )}
                  {open && (
                    <ul className="gv-card__upcoming">
                      {card.upcoming.map((p) => (
                        <li key={p.id}>
                          <span className="gv-card__time">{clockTime(p.start)}</span>
                          <strong>{decodeDisplayText(p.title)}</strong>
                          <span className="gv-card__length">{minutesOf(p)}m</span>
                          {bell(p, channel)}
                          {p.description && <p>{decodeDisplayText(p.description)}</p>}
                        </li>
                      ))}
                    </ul>
                  )}
                  {past.length > 0 && (
                    <button
                      type="button"
                      className="gv-card__toggle"
                      aria-expanded={pastOpen}
                      onClick={(e) => {
                        e.stopPropagation();
                        props.onToggleUpcoming(pastKey);
                      }}
                    >
                      {pastOpen ? <ChevronDown size={14} /> : <ChevronRight size={14} />} CATCH-UP{" "}
                      <span>({past.length} programs)</span>
                    </button>
                  )}
                  {pastOpen && (
                    <ul className="gv-card__upcoming">
                      {past.map((p) => (
                        <li key={p.id}>
                          <span className="gv-card__time">{clockTime(p.start)}</span>
                          <strong>{decodeDisplayText(p.title)}</strong>
                          <span className="gv-card__length">{minutesOf(p)}m</span>
                          {catchUpButton(p, channel, "Watch")}
                        </li>
                      ))}
                    </ul>
                  )}
                </>
              )}
            </div>
          );
        })}
      </div>
    </div>
  );
}
