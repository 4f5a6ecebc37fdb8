// The timeline: one row a channel, 48 half-hour columns. Rows are virtualised
// and each drawn row draws only the blocks of the drawn time range, so a
// category of thousands of channels costs what the screen shows.
import { memo, useEffect, useLayoutEffect, useRef, useState } from "react";
import { useVirtualizer } from "@tanstack/react-virtual";
import { ResizeHandle } from "../components/resize/ResizeHandle";
import type { ColumnResize } from "../components/resize/use-resizable-width";
import type { ViewProgramme } from "./guide-programmes";
import type { ReminderMap } from "../frame/guide/programme-reminders";
import type { GuideChannel } from "./guide-rules";
import {
  blocksInRange,
  DAY_PX,
  drawnRange,
  nowLineOffset,
  rowBlocks,
  scrollTargetFor,
  SLOT_LABELS,
  SLOT_PX,
  type Block,
  type RowBlocks,
} from "./timeline-geometry";
import { ROW_HEIGHT, TimelineRow } from "./TimelineRow";

const HEADER_HEIGHT = 36;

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

export function GuideTimeline(props: GuideTimelineProps) {
  const { channels, dayStart, now, cellResize } = props;
  const cellWidth = cellResize.width;
  const scrollRef = useRef<HTMLDivElement | null>(null);
  const [range, setRange] = useState<[number, number]>(() => drawnRange(0, 1600));
  const cellWidthRef = useRef(cellWidth);
  cellWidthRef.current = cellWidth;

  const rows = useVirtualizer({
    count: channels.length,
    getScrollElement: () => scrollRef.current,
    estimateSize: () => ROW_HEIGHT,
    initialRect: { width: 1200, height: typeof window === "undefined" ? 800 : window.innerHeight },
    overscan: 3,
  });

  const updateRange = () => {
    const element = scrollRef.current;
    if (!element) return;
    const next = drawnRange(element.scrollLeft, (element.clientWidth || 1600) - cellWidthRef.current);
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
        <TimelineHead cellResize={cellResize} />
        {rows.getVirtualItems().map((item) => {
          const channel = channels[item.index];
          return (
            <TimelineRow
              key={item.key}
              channel={channel}
              index={item.index}
              top={HEADER_HEIGHT + item.start}
              blocks={shownBlocks(blocksOf(props.programmesOf(channel), dayStart), from, to)}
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

/** The half hours' labels; drawn again when the channel column's edge changes, not at a scroll. */
const TimelineHead = memo(function TimelineHead({ cellResize }: { cellResize: ColumnResize }) {
  return (
    <div className="gv-timeline__head" style={{ height: HEADER_HEIGHT }}>
      <div className="gv-timeline__corner" style={{ width: cellResize.width }}>
        Channels
        <ResizeHandle className="gv-row__resizer" label="Resize channels" edge={cellResize} />
      </div>
      {SLOT_LABELS.map((label) => (
        <div key={label} className="gv-timeline__slot" style={{ width: SLOT_PX }}>
          {label}
        </div>
      ))}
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
