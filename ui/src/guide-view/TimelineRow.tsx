// One channel's row of the timeline: the channel's cell, then its blocks of the
// drawn range. Each part is drawn again only when what it shows changes, so a
// scroll costs the rows and blocks that come into view, not the ones in it.
import { memo } from "react";
import { Bell, BellOff, History } from "lucide-react";
import { ProxiedImage } from "../components/image/ProxiedImage";
import { decodeDisplayText } from "../frame/decode-display-text";
import type { ReminderMap } from "../frame/guide/programme-reminders";
import { blockText } from "./block-text";
import type { ViewProgramme } from "./guide-programmes";
import { canCatchUp, canRemind, type GuideChannel } from "./guide-rules";
import type { Block } from "./timeline-geometry";

export const ROW_HEIGHT = 64;

interface Actions {
  onOpen(channel: GuideChannel): void;
  /** Plays a programme the channel's archive holds from its start. */
  onCatchUp?(programme: ViewProgramme, channel: GuideChannel): void;
  onToggleReminder(programme: ViewProgramme, channel: GuideChannel): void;
}

export interface TimelineRowProps extends Actions {
  channel: GuideChannel;
  index: number;
  top: number;
  blocks: readonly Block[];
  now: number;
  reminders: ReminderMap;
  cellWidth: number;
  onResizeStart(): void;
}

export const TimelineRow = memo(function TimelineRow(props: TimelineRowProps) {
  const { channel, cellWidth, now, reminders } = props;
  return (
    <div
      className="gv-row"
      style={
        {
          height: ROW_HEIGHT,
          transform: `translateY(${props.top}px)`,
          "--gv-channel-width": `${cellWidth}px`,
        } as React.CSSProperties
      }
    >
      <ChannelCell
        channel={channel}
        index={props.index}
        cellWidth={cellWidth}
        onOpen={props.onOpen}
        onResizeStart={props.onResizeStart}
      />
      {props.blocks.map((block) =>
        block.programme ? (
          <ProgrammeBlock
            key={block.programme.id}
            block={block}
            programme={block.programme}
            channel={channel}
            cellWidth={cellWidth}
            now={now}
            reminder={reminders.has(block.programme.id)}
            onOpen={props.onOpen}
            onCatchUp={props.onCatchUp}
            onToggleReminder={props.onToggleReminder}
          />
        ) : (
          <div
            key="none"
            className="gv-block gv-block--none"
            style={{ left: cellWidth + block.left, width: block.width }}
            title="EPG data not available"
          >
            No Information
          </div>
        ),
      )}
    </div>
  );
});

interface ChannelCellProps {
  channel: GuideChannel;
  index: number;
  cellWidth: number;
  onOpen(channel: GuideChannel): void;
  onResizeStart(): void;
}

const ChannelCell = memo(function ChannelCell({ channel, index, cellWidth, onOpen, onResizeStart }: ChannelCellProps) {
  return (
    <div className="gv-row__channel" style={{ width: cellWidth }}>
      <button type="button" className="gv-row__logo" title="Click to watch live" onClick={() => onOpen(channel)}>
        <ProxiedImage src={channel.stream_icon as string} alt="" loading="lazy" fallback="TV" />
      </button>
      <span className="gv-row__number">{String(channel.num ?? index + 1)}</span>
      <button type="button" className="gv-row__name" title="Click to watch live" onClick={() => onOpen(channel)}>
        {decodeDisplayText(channel.name)}
      </button>
      {/* The header's handle is the keyboard's way: one tab stop, not one a row. */}
      <div className="gv-row__resizer" onPointerDown={onResizeStart} />
    </div>
  );
});

interface ProgrammeBlockProps extends Actions {
  block: Block;
  programme: ViewProgramme;
  channel: GuideChannel;
  cellWidth: number;
  now: number;
  reminder: boolean;
}

const ProgrammeBlock = memo(function ProgrammeBlock(props: ProgrammeBlockProps) {
  const { block, programme, channel, now, reminder } = props;
  const { title, hint } = blockText(programme);
  const catchUp = props.onCatchUp !== undefined && canCatchUp(programme, channel, now);
  return (
    <div
      className={`gv-block${programme.end < now ? " gv-block--past" : ""}${catchUp ? " gv-block--catchup" : ""}`}
      style={{ left: props.cellWidth + block.left, width: block.width }}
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
});
