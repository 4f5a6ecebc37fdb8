// A catalogue's cards in rows, virtualised: only rows in view are drawn (and
// their images loaded), within the drawing limit that grows near the bottom.
// In the list layout every row holds one card across the whole width.
import { memo, useLayoutEffect, useRef, useState, type ReactNode } from "react";
import { useVirtualizer } from "@tanstack/react-virtual";
import { drawnAfterScroll, FIRST_DRAWN } from "./catalogue-rules";

const GAP = 16;

export interface CardGridProps<T> {
  items: readonly T[];
  keyOf(item: T): string;
  renderCard(item: T): ReactNode;
  /** Grid: cards of this width side by side; list: one card per row. */
  layout?: "grid" | "list";
  cardWidth: number;
  rowHeight: number;
  testId?: string;
  /**
   * Names the list (its category and search, say): a new one starts at the
   * top with the first cards drawn. The grid stays mounted, so a search
   * keystroke keeps its measured width and the cards of items still found.
   */
  listKey: string;
}

export function columnsFor(width: number, cardWidth: number): number {
  return Math.max(1, Math.floor((width + GAP) / (cardWidth + GAP)));
}

export function CardGrid<T>({
  items,
  keyOf,
  renderCard,
  layout = "grid",
  cardWidth,
  rowHeight,
  testId,
  listKey,
}: CardGridProps<T>) {
  const scrollRef = useRef<HTMLDivElement | null>(null);
  const [width, setWidth] = useState(() => (typeof window === "undefined" ? 1000 : window.innerWidth - 300));
  const [drawnOf, setDrawnOf] = useState({ listKey, drawn: FIRST_DRAWN });
  // The limit grown for another list does not hold for this one.
  const drawn = drawnOf.listKey === listKey ? drawnOf.drawn : FIRST_DRAWN;

  useLayoutEffect(() => {
    const element = scrollRef.current;
    if (!element) return;
    if (element.clientWidth) setWidth(element.clientWidth);
    if (typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(([entry]) => entry.contentRect.width && setWidth(entry.contentRect.width));
    observer.observe(element);
    return () => observer.disconnect();
  }, []);

  const shown = Math.min(drawn, items.length);
  const columns = layout === "list" ? 1 : columnsFor(width, cardWidth);
  const rows = Math.ceil(shown / columns);
  const virtualizer = useVirtualizer({
    count: rows,
    getScrollElement: () => scrollRef.current,
    estimateSize: () => rowHeight,
    initialRect: { width, height: typeof window === "undefined" ? 800 : window.innerHeight },
    overscan: 2,
  });

  // A new list is drawn from the top at once: the virtualiser is told here,
  // the element follows before the frame is painted. Only a grid scrolled
  // away from the top is moved; its known offset is read, not the element's
  // (that would lay the page out inside the keystroke).
  const shownKey = useRef(listKey);
  const moveToTop = useRef(false);
  if (shownKey.current !== listKey && (virtualizer.scrollOffset ?? 0) > 0) {
    virtualizer.scrollOffset = 0;
    moveToTop.current = true;
  }
  useLayoutEffect(() => {
    shownKey.current = listKey;
    if (moveToTop.current && scrollRef.current) scrollRef.current.scrollTop = 0;
    moveToTop.current = false;
  }, [listKey]);

  return (
    <div
      ref={scrollRef}
      className={`ct-grid ct-grid--${layout}`}
      data-testid={testId}
      onScroll={(e) => {
        const el = e.currentTarget;
        const next = drawnAfterScroll(drawn, items.length, {
          top: el.scrollTop,
          height: el.scrollHeight,
          viewport: el.clientHeight,
        });
        if (next !== drawn) setDrawnOf({ listKey, drawn: next });
      }}
    >
      <div style={{ height: virtualizer.getTotalSize(), position: "relative" }}>
        {virtualizer.getVirtualItems().map((row) => (
          <GridRow
            key={row.index}
            items={items}
            from={row.index * columns}
            to={Math.min(shown, (row.index + 1) * columns)}
            top={row.start}
            keyOf={keyOf}
            renderCard={renderCard}
            layout={layout}
            cardWidth={cardWidth}
            rowHeight={rowHeight}
          />
        ))}
      </div>
    </div>
  );
}

interface GridRowProps<T> {
  items: readonly T[];
  from: number;
  to: number;
  top: number;
  keyOf(item: T): string;
  renderCard(item: T): ReactNode;
  layout: "grid" | "list";
  cardWidth: number;
  rowHeight: number;
}

/**
 * One row of cards. Scrolling re-renders the grid at every step, but a row
 * already in view keeps its props and is not drawn again: only rows that come
 * into view cost script time. A new `renderCard` (the parent drew again, a
 * favourite changed) draws every row again.
 */
const GridRow = memo(function GridRow<T>({
  items,
  from,
  to,
  top,
  keyOf,
  renderCard,
  layout,
  cardWidth,
  rowHeight,
}: GridRowProps<T>) {
  return (
    <div className="ct-grid__row" style={{ transform: `translateY(${top}px)`, height: rowHeight, gap: GAP }}>
      {items.slice(from, to).map((item) => (
        <div key={keyOf(item)} className="ct-grid__cell" style={layout === "grid" ? { width: cardWidth } : undefined}>
          {renderCard(item)}
        </div>
      ))}
    </div>
  );
}) as <T>(props: GridRowProps<T>) => ReactNode;
