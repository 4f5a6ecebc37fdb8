// The programme a row shows and the "Now & Next" boxes.
import { text } from "../lib/text";
export interface Programme {
  title: string;
  description?: string;
  start: number; // ms
  end: number; // ms
}

export interface NowNextEntry extends Programme {
  start_timestamp: string; // seconds, as text
  stop_timestamp: string;
}

export function currentProgramme(programmes: readonly Programme[] | undefined, now: number): Programme | null {
  return programmes?.find((p) => p.start <= now && now < p.end) ?? null;
}

/** The programme on now and the first one that starts later. */
export function nowAndNext(programmes: readonly Programme[], now: number): NowNextEntry[] {
  const sorted = [...programmes].sort((a, b) => a.start - b.start);
  const current = sorted.find((p) => p.start <= now && now < p.end);
  const next = sorted.find((p) => p.start > now);
  return [current, next]
    .filter((p): p is Programme => Boolean(p))
    .map((p) => ({
      ...p,
      start_timestamp: String(Math.floor(p.start / 1000)),
      stop_timestamp: String(Math.floor(p.end / 1000)),
    }));
}

/** Panels fill descriptions with codes or single words; show only sentence-like text. */
export function isReadableDescription(text: string | undefined): boolean {
  return Boolean(text && /\s/.test(text) && /[aeiou]/i.test(text));
}

/**
 * Now and next from a panel's short guide (times as seconds or as texts).
 * Panels often send only what is on now and next; their order is kept when
 * no times match.
 */
export function shortGuideNowNext(listings: readonly Record<string, unknown>[], now: number): NowNextEntry[] {
  const programmes = listings.map((l) => {
    const start = Number(l.start_timestamp) * 1000 || Date.parse(text(l.start));
    const end = Number(l.stop_timestamp) * 1000 || Date.parse(text(l.end ?? l.stop));
    return { title: text(l.title), description: text(l.description), start, end };
  });
  const current = nowAndNext(programmes, now);
  return current.length > 0 ? current : nowAndNext(programmes.slice(0, 2), programmes[0]?.start ?? now);
}
