// The draggable edge of a column, also moved by the keyboard: a focusable
// separator that the arrow keys (Shift for bigger steps), Home and End move.
import type { KeyboardEvent } from "react";
import { widthForKey, type ColumnResize } from "./use-resizable-width";

export function ResizeHandle({ className, label, edge }: { className: string; label: string; edge: ColumnResize }) {
  const onKeyDown = (event: KeyboardEvent) => {
    if (event.ctrlKey || event.altKey || event.metaKey) return;
    const next = widthForKey(event.key, event.shiftKey, edge.width, edge.min, edge.max);
    if (next === null) return;
    event.preventDefault();
    edge.setWidth(next);
  };
  return (
    <div
      className={className}
      role="separator"
      aria-orientation="vertical"
      aria-label={label}
      aria-valuenow={edge.width}
      aria-valuemin={edge.min}
      aria-valuemax={edge.max}
      tabIndex={0}
      onPointerDown={edge.startDrag}
      onKeyDown={onKeyDown}
    />
  );
}
