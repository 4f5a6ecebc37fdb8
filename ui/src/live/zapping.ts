// Changing channels without the mouse, as on a television: channel up and
// down through the list being shown, typed channel numbers, the last channel,
// and which key does what.
import type { LiveChannel } from "./live-channel";

/** How long typed digits wait for another before the number is taken. */
export const NUMBER_ENTRY_MS = 1500;
/** Longer numbers than this are not channel numbers. */
const MAX_DIGITS = 6;

export type ZapAction =
  | { kind: "step"; step: 1 | -1 }
  | { kind: "digit"; digit: string }
  | { kind: "last" }
  | { kind: "info" }
  | { kind: "mute" }
  | { kind: "none" };

export interface KeyContext {
  /** A text field, a select or an editable element has the focus. */
  typing: boolean;
  /** The in-window player (or something inside it) has the focus. */
  playerFocused: boolean;
  /** Ctrl, Alt or Meta is held: those are the application's shortcuts. */
  modified: boolean;
  /** A modal dialog is open over the view: its keys are its own. */
  dialogOpen?: boolean;
}

export function zapActionOf(key: string, context: KeyContext): ZapAction {
  if (context.typing || context.modified || context.dialogOpen) return { kind: "none" };
  if (key === "PageUp") return { kind: "step", step: -1 };
  if (key === "PageDown") return { kind: "step", step: 1 };
  if (context.playerFocused && key === "ArrowUp") return { kind: "step", step: -1 };
  if (context.playerFocused && key === "ArrowDown") return { kind: "step", step: 1 };
  if (/^[0-9]$/.test(key)) return { kind: "digit", digit: key };
  if (key === "Backspace") return { kind: "last" };
  if (key === "i" || key === "I") return { kind: "info" };
  if (key === "m" || key === "M") return { kind: "mute" };
  return { kind: "none" };
}

/** The channel `step` places from the current one, wrapping at both ends. */
export function stepChannel(
  list: readonly LiveChannel[],
  current: LiveChannel | null,
  step: 1 | -1,
): LiveChannel | null {
  if (list.length === 0) return null;
  const at = current ? list.findIndex((c) => c.id === current.id) : -1;
  if (at < 0) return step === 1 ? list[0] : list[list.length - 1];
  return list[(at + step + list.length) % list.length];
}

/** The number a channel shows in the list: its own, else its place from 1. */
export function channelNumberOf(channel: LiveChannel, index: number): number {
  const own = Number.parseInt(String(channel.num ?? ""), 10);
  return Number.isFinite(own) && own >= 0 ? own : index + 1;
}

export function channelByNumber(list: readonly LiveChannel[], number: number): LiveChannel | null {
  const at = list.findIndex((c, i) => channelNumberOf(c, i) === number);
  return at < 0 ? null : list[at];
}

export interface NumberEntry {
  digits: string;
  /** No longer number of the list starts with these digits: take it now. */
  complete: boolean;
}

/** Adds a typed digit to the number being entered. */
export function enterDigit(digits: string, digit: string, list: readonly LiveChannel[]): NumberEntry {
  const next = (digits + digit).slice(0, MAX_DIGITS);
  const longer = list.some((c, i) => {
    const text = String(channelNumberOf(c, i));
    return text.length > next.length && text.startsWith(next);
  });
  return { digits: next, complete: !longer || next.length === MAX_DIGITS };
}
