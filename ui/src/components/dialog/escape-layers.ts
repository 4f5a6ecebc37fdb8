// Escape closes the innermost open thing only (a field menu inside a dialog,
// a dialog over another): open layers stack up, and one listener that runs
// before any other hands Escape to the top one.
import { useEffect, useRef } from "react";

const layers: { onEscape: () => void }[] = [];

function onKeyDown(event: KeyboardEvent): void {
  if (event.key !== "Escape" || layers.length === 0) return;
  event.stopPropagation();
  event.preventDefault();
  layers[layers.length - 1].onEscape();
}

/** Puts a layer on top; the returned function takes it off again. */
export function pushEscapeLayer(onEscape: () => void): () => void {
  const layer = { onEscape };
  if (layers.length === 0) document.addEventListener("keydown", onKeyDown, true);
  layers.push(layer);
  return () => {
    const at = layers.indexOf(layer);
    if (at >= 0) layers.splice(at, 1);
    if (layers.length === 0) document.removeEventListener("keydown", onKeyDown, true);
  };
}

/** A layer for as long as the component is shown. */
export function useEscapeLayer(onEscape: () => void): void {
  const latest = useRef(onEscape);
  latest.current = onEscape;
  useEffect(() => pushEscapeLayer(() => latest.current()), []);
}
