// Channel names wrap and are never cut, so each row is as tall as its name needs.

const METRICS = {
  normal: { charWidth: 12, lineHeight: 22, extra: 18, margin: 12, minimum: 72 },
  compact: { charWidth: 10, lineHeight: 18, extra: 0, margin: 8, minimum: 56 },
} as const;

const ROW_CHROME = 120; // logo, star and paddings
const NUMBER_COLUMN = 30;
const SCROLLBAR_AND_GAPS = 35;
const ROW_PADDING = 12;

export interface RowLayout {
  listWidth: number;
  compact: boolean;
  showNumbers: boolean;
}

export function charactersPerLine(layout: RowLayout): number {
  const m = METRICS[layout.compact ? "compact" : "normal"];
  const textWidth = layout.listWidth - ROW_CHROME - (layout.showNumbers ? NUMBER_COLUMN : 0) - SCROLLBAR_AND_GAPS;
  return Math.max(10, Math.floor(textWidth / m.charWidth));
}

export function channelRowHeight(name: string, layout: RowLayout): number {
  const m = METRICS[layout.compact ? "compact" : "normal"];
  const lines = Math.ceil(Math.max(1, name.length) / charactersPerLine(layout));
  return Math.max(m.minimum, lines * m.lineHeight + m.extra + ROW_PADDING + m.margin);
}
