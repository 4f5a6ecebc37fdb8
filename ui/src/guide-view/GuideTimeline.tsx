// The timeline: one row a channel, 48 half-hour columns. Rows are virtualised
// and each drawn row draws only the blocks of the visible time range, so a
// category of thousands of channels costs what the screen shows.
import { memo, useEffect, useLayoutEffect, useRef, useState } from "react";
import { useVirtualizer } from "@tanstack/react-virtual";
import { Bell, BellOff, History } from "lucide-react";
import { ProxiedImage } from "../components/image/ProxiedImage";
import { ResizeHandle } from "../components/resize/ResizeHandle";
import type { ColumnResize } from "../components/resize/use-resizable-width";
import { decodeDisplayText } from "../frame/decode-display-text";
import type { ViewProgramme } from "./guide-programmes";
import type { ReminderMap } from "../frame/guide/programme-reminders";
import { canCatchUp, canRemind, clockTime, type GuideChannel } from "./guide-rules";
import {
  blocksInRange,
  DAY_PX,
  nowLineOffset,
  rowBlocks,
  scrollTargetFor,
  SLOT_LABELS,
  SLOT_PX,
  type Block,
  type RowBlocks,
} from "./timeline-geometry";

export const ROW_HEIGHT = 64;
const HEADER_HEIGHT = 36;
/** The drawn time range moves in steps, so a scroll redraws rows only now and then. */
const RANGE_STEP = 400;
const RANGE_MARGIN = 800;

export interface GuideTimelineProps {
  channels: readonly GuideChannel[];
  programmesOf(channel: GuideChannel): readonly ViewProgramme[];
  dayStart: number;
  now: number;
  reminders: ReminderMap;
  /** The channel column's edge: its handle in the header, and each row's edge for the pointer. */
  cellResize: ColumnResize;
  /** Changes when the rows should scroll to now again (a category opened), not at every draw of the view. */
  scrollKey: unknown;
  onOpen(channel: GuideChannel): void;
  /** Plays a programme the channel's archive holds from its start. */
  onCatchUp?(programme: ViewProgramme, channel: GuideChannel): void;
  onToggleReminder(programme: ViewProgramme, channel: GuideChannel): void;
}

const blocksCache = new WeakMap<readonly ViewProgramme[], Map<number, RowBlocks>>();
function blocksOf(list: readonly ViewProgramme[], dayStart: number): RowBlocks {
  let byDay = blocksCache.get(list);
  if (!byDay) blocksCache.set(list, (byDay = new Map()));
  let row = byDay.get(dayStart);
  if (!row) byDay.set(dayStart, (row = rowBlocks(list, dayStart)));
  return row;
}

// The blocks a row shows in the drawn range, kept while the range stays: a row
// whose blocks are the same list is not drawn again as the rows scroll.
const shownCache = new WeakMap<RowBlocks, { from: number; to: number; blocks: Block[] }>();
function shownBlocks(row: RowBlocks, from: number, to: number): Block[] {
  const held = shownCache.get(row);
  if (held && held.from === from && held.to === to) return held.blocks;
  const blocks = blocksInRange(row, from, to);
  shownCache.set(row, { from, to, blocks });
  return blocks;
}

function rangeFor(scrollLeft: number, width: number): [number, number] {
  const from = Math.floor(Math.max(0, scrollLeft - RANGE_MARGIN) / RANGE_STEP) * RANGE_STEP;
  const to = Math.ceil((scrollLeft + width + RANGE_MARGIN) / RANGE_STEP) * RANGE_STEP;
  return [from, to];
}

export function GuideTimeline(props: GuideTimelineProps) {
  const { channels, dayStart, now, cellResize } = props;
  const cellWidth = cellResize.width;
  const scrollRef = useRef<HTMLDivElement | null>(null);
  const [range, setRange] = useState<[number, number]>(() => rangeFor(0, 1600));

  const rows = useVirtualizer({
    count: channels.length,
    getScrollElement: () => scrollRef.current,
    estimateSize: () => ROW_HEIGHT,
    initialRect: { width: 1200, height: typeof window === "undefined" ? 800 : window.innerHeight },
    overscan: 6,
  });

  const updateRange = () => {
    const element = scrollRef.current;
    if (!element) return;
    const next = rangeFor(element.scrollLeft, element.clientWidth || 1600);
    setRange((current) => (current[0] === next[0] && current[1] === next[1] ? current : next));
  };

  // To the current time less 400 pixels at once, and again once the rows have settled.
  const { scrollKey } = props;
  useLayoutEffect(() => {
    const toNow = () => {
      const element = scrollRef.current;
      if (!element) return;
      element.scrollLeft = scrollTargetFor(Date.now());
      updateRange();
    };
    toNow();
    const timers = [setTimeout(toNow, 100), setTimeout(toNow, 500)];
    return () => timers.forEach(clearTimeout);
  }, [scrollKey]);

  const [from, to] = range;
  const line = nowLineOffset(now, dayStart);
  const height = HEADER_HEIGHT + rows.getTotalSize();

  return (
    <div ref={scrollRef} className="gv-timeline" data-testid="guide-timeline" onScroll={updateRange}>
      <div className="gv-timeline__canvas" style={{ width: cellWidth + DAY_PX, height }}>
        <div className="gv-timeline__head" style={{ height: HEADER_HEIGHT }}>
          <div className="gv-timeline__corner" style={{ width: cellWidth }}>
            Channels
            <ResizeHandle className="gv-row__resizer" label="Resize channels" edge={cellResize} />
          </div>
          {SLOT_LABELS.map((label) => (
            <div key={label} className="gv-timeline__slot" style={{ width: SLOT_PX }}>
              {label}
            </div>
          ))}
        </div>
        {rows.getVirtualItems().map((item) => {
          const channel = channels[item.index];
          return (
            <TimelineRow
              key={item.key}
              channel={channel}
              index={item.index}
              top={HEADER_HEIGHT + item.start}
              blocks={shownBlocks(blocksOf(props.programmesOf(channel), dayStart), from - cellWidth, to - cellWidth)}
              now={now}
              reminders={props.reminders}
              cellWidth={cellWidth}
              onResizeStart={cellResize.startDrag}
              onOpen={props.onOpen}
              onCatchUp={props.onCatchUp}
              onToggleReminder={props.onToggleReminder}
            />
          );
        })}
        {line !== null && <div className="gv-now" style={{ left: cellWidth + line, height }} />}
      </div>
    </div>
  );
}

interface TimelineRowProps extends Pick<
  GuideTimelineProps,
  "now" | "reminders" | "onOpen" | "onCatchUp" | "onToggleReminder"
> {
  cellWidth: number;
  onResizeStart(): void;
  channel: GuideChannel;
  index: number;
  top: number;
  blocks: readonly Block[];
}

/** One channel's row; drawn again only when what it shows changes, not at every scroll. */
const TimelineRow = memo(function TimelineRow(props: TimelineRowProps) {
  const { channel, cellWidth, now } = props;
  return (
    <div className="gv-row" style={{ height: ROW_HEIGHT, transform: `translateY(${props.top}px)` }}>
      <div className="gv-row__channel" style={{ width: cellWidth }}>
        <button
          type="button"
          className="gv-row__logo"
          title="Click to watch live"
          onClick={() => props.onOpen(channel)}
        >
          <ProxiedImage src={channel.stream_icon as string} alt="" loading="lazy" fallback="TV" />
        </button>
        <span className="gv-row__number">{String(channel.num ?? props.index + 1)}</span>
        <button
          type="button"
          className="gv-row__name"
          title="Click to watch live"
          onClick={() => props.onOpen(channel)}
        >
          {decodeDisplayText(channel.name)}
        </button>
        {/* The header's handle is the keyboard's way: one tab stop, not one a row. */}
        <div className="gv-row__resizer" onPointerDown={props.onResizeStart} />
      </div>
      {props.blocks.map(({ left, width, programme }) => {
        if (!programme) {
          return (
            <div
              key="none"
              className="gv-block gv-block--none"
              style={{ left: cellWidth + left, width }}
              title="EPG data not available"
            >
              No Information
            </div>
          );
        }
        const title = decodeDisplayText(programme.title);
        const reminder = props.reminders.has(programme.id);
        const catchUp = props.onCatchUp !== undefined && canCatchUp(programme, channel, now);
        const hint = `${title}\n${clockTime(programme.start)} - ${clockTime(programme.end)}`;
        return (
          <div
            key={programme.id}
            className={`gv-block${programme.end < now ? " gv-block--past" : ""}${catchUp ? " gv-block--catchup" : ""}`}
            style={{ left: cellWidth + left, width }}
            title={catchUp ? `${hint}\nCatch-up: click to watch from the start` : hint}
            // A click opens the channel (or plays the recording); the channel's name is the keyboard way.
            onClick={() => (catchUp ? props.onCatchUp?.(programme, channel) : props.onOpen(channel))}
          >
            {catchUp && <History size={12} className="gv-block__catchup" aria-label="catch-up" />}
            <span className="gv-block__title">{title}</span>
            {canRemind(programme, now) && (
              <button
                type="button"
                className={`gv-bell${reminder ? " gv-bell--on" : ""}`}
                title={reminder ? "Remove reminder" : "Set reminder (5 min before)"}
                aria-label={reminder ? "Remove reminder" : "Set reminder (5 min before)"}
                onClick={(e) => {
                  e.stopPropagation();
                  props.onToggleReminder(programme, channel);
                }}
              >
                {reminder ? <BellOff size={14} /> : <Bell size={14} />}
              </button>
            )}
          </div>
        );
      })}
    </div>
  );
});

/** Keeps the current time fresh for the view (once a minute). */
export function useMinuteClock(): number {
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    const timer = setInterval(() => setNow(Date.now()), 60_000);
    return () => clearInterval(timer);
  }, []);
  return now;
}
