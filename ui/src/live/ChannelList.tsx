// The virtualised channel list: only visible rows are drawn.
import { useEffect, useId, useLayoutEffect, useMemo, useRef, useState } from "react";
import { useVirtualizer } from "@tanstack/react-virtual";
import { Rows2, Rows4, Search, Star, Tv } from "lucide-react";
import { useListCursor } from "../components/list/use-list-cursor";
import { ResizeHandle } from "../components/resize/ResizeHandle";
import type { ColumnResize } from "../components/resize/use-resizable-width";
import { ProxiedImage } from "../components/image/ProxiedImage";
import { decodeDisplayText } from "../frame/decode-display-text";
import { isChooseKey, listKeyTarget } from "../lib/list-keys";
import type { LiveChannel } from "./live-channel";
import { channelRowHeight } from "./row-height";
import { channelNumberOf } from "./zapping";

export interface ChannelListProps {
  width: number;
  title: string;
  listKey: string;
  channels: LiveChannel[];
  selectedId: string | null;
  compact: boolean;
  showNumbers: boolean;
  showLogos: boolean;
  sourceColor?: string;
  search: string;
  loading: boolean;
  guideLoading: boolean;
  initialOffset: number;
  isFavorite(channel: LiveChannel): boolean;
  programmeTitle(channel: LiveChannel): string | null;
  onSearch(text: string): void;
  onToggleCompact(): void;
  onPlay(channel: LiveChannel): void;
  onToggleFavorite(channel: LiveChannel): void;
  onScroll(offset: number): void;
  resize: ColumnResize;
}

export function ChannelList(props: ChannelListProps) {
  const densityLabel = props.compact ? "Switch to Normal View" : "Switch to Compact View";
  return (
    <section className="lt-channels" style={{ width: props.width }} aria-label="Channels">
      <header className="lt-channels__head">
        <h2>{props.title}</h2>
        <span className="lt-channels__count">{props.channels.length}</span>
        {/* An icon with the label as its name: a text button took the category name's room. */}
        <button
          type="button"
          className="lt-link lt-channels__density"
          onClick={props.onToggleCompact}
          aria-label={densityLabel}
          title={densityLabel}
        >
          {props.compact ? <Rows2 size={16} /> : <Rows4 size={16} />}
        </button>
      </header>
      <label className="lt-search">
        <Search size={14} />
        <input
          value={props.search}
          placeholder="Search channels..."
          onChange={(e) => props.onSearch(e.currentTarget.value)}
        />
      </label>
      {props.guideLoading && (
        <div className="lt-guide-loading" role="status">
          <strong>Loading TV Guide data...</strong>
          <span>Please wait</span>
        </div>
      )}
      {props.loading ? (
        <div className="lt-spinner" role="status" aria-label="Loading" />
      ) : props.channels.length === 0 ? (
        <p className="lt-empty">No channels found</p>
      ) : (
        // Each list gets its own scroller and virtualiser: a virtualiser
        // kept across lists would carry the last list's offset over.
        <ChannelRows key={props.listKey} {...props} />
      )}
      <ResizeHandle className="lt-resizer" label="Resize channel list" edge={props.resize} />
    </section>
  );
}

function ChannelRows(props: ChannelListProps) {
  const scrollRef = useRef<HTMLDivElement | null>(null);
  const [listWidth, setListWidth] = useState(props.width);
  const layout = useMemo(
    () => ({ listWidth, compact: props.compact, showNumbers: props.showNumbers }),
    [listWidth, props.compact, props.showNumbers],
  );

  useLayoutEffect(() => {
    const element = scrollRef.current;
    if (!element || typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(([entry]) => setListWidth(entry.contentRect.width || props.width));
    observer.observe(element);
    return () => observer.disconnect();
  }, [props.width]);

  const virtualizer = useVirtualizer({
    count: props.channels.length,
    getScrollElement: () => scrollRef.current,
    estimateSize: (index) => channelRowHeight(props.channels[index]?.name ?? "", layout),
    initialOffset: props.initialOffset,
    // Rows can be drawn before the list's size is first measured.
    initialRect: { width: props.width, height: typeof window === "undefined" ? 800 : window.innerHeight },
    overscan: 8,
  });

  useEffect(() => virtualizer.measure(), [virtualizer, layout, props.channels]);

  // Zapping by keys moves the playing channel: keep it in view. Not on the
  // first draw (it restores the list's offset) nor when a search narrows the list.
  const channelsRef = useRef(props.channels);
  channelsRef.current = props.channels;
  const drawnOnce = useRef(false);
  useEffect(() => {
    if (!drawnOnce.current) {
      drawnOnce.current = true;
      return;
    }
    const index = channelsRef.current.findIndex((c) => c.id === props.selectedId);
    if (index >= 0) virtualizer.scrollToIndex(index, { align: "auto" });
  }, [virtualizer, props.selectedId]);

  // One tab stop: the list keeps the focus and names its active row (rows
  // come and go as the list scrolls, so none of them holds the focus). The
  // arrows move it, Enter or Space plays it, S stars it.
  const selectedAt = props.channels.findIndex((c) => c.id === props.selectedId);
  const count = props.channels.length;
  const { active, moveTo } = useListCursor(count, selectedAt, props.selectedId ?? "");
  const ids = useId();
  const rowId = (index: number) => `${ids}-channel-${index}`;
  const pointerDown = useRef(false);

  const onKeyDown = (event: React.KeyboardEvent) => {
    if (event.ctrlKey || event.altKey || event.metaKey || active < 0) return;
    const channel = props.channels[active];
    if (isChooseKey(event.key)) {
      event.preventDefault();
      props.onPlay(channel);
      return;
    }
    if (event.key === "s" || event.key === "S") {
      event.preventDefault();
      props.onToggleFavorite(channel);
      return;
    }
    const target = listKeyTarget(event.key, active, count);
    if (target === null) return;
    event.preventDefault();
    moveTo(target);
    virtualizer.scrollToIndex(target, { align: "auto" });
  };

  return (
    <div
      ref={scrollRef}
      className="lt-channels__scroll"
      data-testid="channel-scroll"
      role="listbox"
      aria-label={props.title}
      tabIndex={0}
      aria-activedescendant={active >= 0 ? rowId(active) : undefined}
      onKeyDown={onKeyDown}
      onPointerDown={() => (pointerDown.current = true)}
      onPointerUp={() => (pointerDown.current = false)}
      onFocus={(event) => {
        // Coming in by the keyboard, bring the active row into view (a click
        // lands on the row under the pointer and must not move the list).
        const byPointer = pointerDown.current;
        pointerDown.current = false;
        if (event.target === event.currentTarget && !byPointer && active >= 0)
          virtualizer.scrollToIndex(active, { align: "auto" });
      }}
      onScroll={(e) => props.onScroll(e.currentTarget.scrollTop)}
    >
      <div style={{ height: virtualizer.getTotalSize(), position: "relative" }} role="presentation">
        {virtualizer.getVirtualItems().map((row) => {
          const channel = props.channels[row.index];
          const selected = channel.id === props.selectedId;
          const favorite = props.isFavorite(channel);
          const programme = props.programmeTitle(channel);
          return (
            <div
              key={channel.id + ":" + row.index}
              id={rowId(row.index)}
              role="option"
              aria-selected={selected}
              className={`lt-row${selected ? " lt-row--selected" : ""}${props.compact ? " lt-row--compact" : ""}${
                row.index === active ? " lt-row--cursor" : ""
              }`}
              style={{
                position: "absolute",
                top: 0,
                left: 0,
                right: 0,
                height: row.size,
                transform: `translateY(${row.start}px)`,
              }}
              onClick={() => {
                moveTo(row.index);
                props.onPlay(channel);
              }}
            >
              {props.showNumbers && <span className="lt-row__number">{channelNumberOf(channel, row.index)}</span>}
              {props.sourceColor && <span className="lt-row__bar" style={{ background: props.sourceColor }} />}
              {props.showLogos && (
                <span className="lt-row__logo">
                  <ProxiedImage src={channel.logo} alt="" loading="lazy" fallback={<Tv size={20} />} />
                </span>
              )}
              <span className="lt-row__text">
                <span className="lt-row__name">{decodeDisplayText(channel.name)}</span>
                {programme && <span className="lt-row__programme">{decodeDisplayText(programme)}</span>}
              </span>
              {favorite && <span className="visually-hidden">, favourite</span>}
              {selected && <span className="lt-row__live" aria-hidden="true" />}
              {/* For the pointer only: inside an option it may not be a control of
                  its own; the keyboard stars the active row with S. */}
              <span
                aria-hidden="true"
                className={`lt-row__star${favorite ? " lt-row__star--on" : ""}`}
                title={favorite ? "Remove from favorites" : "Add to favorites"}
                onClick={(e) => {
                  e.stopPropagation();
                  props.onToggleFavorite(channel);
                }}
              >
                <Star size={16} fill={favorite ? "currentColor" : "none"} />
              </span>
            </div>
          );
        })}
      </div>
    </div>
  );
}
