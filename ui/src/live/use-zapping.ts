// The keyboard and remote keys of Live TV: channel up and down, typed
// channel numbers, the last channel, the channel information and mute.
import { useCallback, useEffect, useLayoutEffect, useRef, useState } from "react";
import { isTypingTarget } from "../lib/typing-target";
import type { LiveChannel } from "./live-channel";
import { NUMBER_ENTRY_MS, channelByNumber, enterDigit, stepChannel, zapActionOf, type ZapAction } from "./zapping";

const NOTICE_MS = 2000;

export interface ZappingOptions {
  /** The channels of the list being shown (category, favourites or recent). */
  list: readonly LiveChannel[];
  selected: LiveChannel | null;
  play(channel: LiveChannel): void;
  showInfo(): void;
  toggleMute(): void;
}

export interface Zapping {
  /** The digits being typed, shown over the player. */
  digits: string;
  /** A short message such as "No channel 42". */
  notice: string;
  /** The channel played before the current one, if any. */
  lastChannel: LiveChannel | null;
  playLast(): void;
  /** Channel up (1) or down (-1) through the list, wrapping at the ends. */
  step(step: 1 | -1): void;
}

const inPlayer = (target: EventTarget | null) =>
  target instanceof Element && target.closest("[data-testid=video-player]") !== null;
// The search, a confirmation or the PIN form over Live TV takes the keys.
const modalOpen = () => document.querySelector('[role="dialog"][aria-modal="true"]') !== null;

export function useZapping(options: ZappingOptions): Zapping {
  const [digits, setDigits] = useState("");
  const [notice, setNotice] = useState("");
  const [lastChannel, setLastChannel] = useState<LiveChannel | null>(null);
  const digitTimer = useRef<ReturnType<typeof setTimeout>>(undefined);
  const noticeTimer = useRef<ReturnType<typeof setTimeout>>(undefined);
  const latest = useRef(options);
  latest.current = options;

  // The channel before the current one: Backspace returns to it, and again
  // back. Noted as the change is committed, so a key pressed at once finds it.
  const shown = useRef<LiveChannel | null>(null);
  const lastRef = useRef<LiveChannel | null>(null);
  useLayoutEffect(() => {
    const now = options.selected;
    const before = shown.current;
    if (now && before && before.id !== now.id) {
      lastRef.current = before;
      setLastChannel(before);
    }
    if (now) shown.current = now;
  }, [options.selected]);

  const say = useCallback((text: string) => {
    setNotice(text);
    clearTimeout(noticeTimer.current);
    noticeTimer.current = setTimeout(() => setNotice(""), NOTICE_MS);
  }, []);

  const takeNumber = useCallback(
    (typed: string) => {
      clearTimeout(digitTimer.current);
      setDigits("");
      const number = Number.parseInt(typed, 10);
      const channel = channelByNumber(latest.current.list, number);
      if (!channel) {
        say(`No channel ${number}`);
        return;
      }
      // The number stays a moment over the new channel, also when it was
      // taken at its first digit.
      say(typed);
      latest.current.play(channel);
    },
    [say],
  );

  const typed = useRef("");
  const onDigit = useCallback(
    (digit: string) => {
      const entry = enterDigit(typed.current, digit, latest.current.list);
      clearTimeout(digitTimer.current);
      if (entry.complete) {
        typed.current = "";
        takeNumber(entry.digits);
        return;
      }
      typed.current = entry.digits;
      setDigits(entry.digits);
      digitTimer.current = setTimeout(() => {
        const waiting = typed.current;
        typed.current = "";
        if (waiting) takeNumber(waiting);
      }, NUMBER_ENTRY_MS);
    },
    [takeNumber],
  );

  const playLast = useCallback(() => {
    const before = lastRef.current;
    if (before) latest.current.play(before);
  }, []);

  const step = useCallback((by: 1 | -1) => {
    const { list, selected, play } = latest.current;
    const channel = stepChannel(list, selected, by);
    if (channel && channel.id !== selected?.id) play(channel);
  }, []);

  useEffect(() => {
    const act = (action: ZapAction) => {
      const { showInfo, toggleMute } = latest.current;
      switch (action.kind) {
        case "step":
          step(action.step);
          return;
        case "digit":
          onDigit(action.digit);
          return;
        case "last":
          playLast();
          return;
        case "info":
          showInfo();
          return;
        case "mute":
          toggleMute();
          return;
      }
    };
    const onKey = (event: KeyboardEvent) => {
      if (event.defaultPrevented) return;
      const action = zapActionOf(event.key, {
        typing: isTypingTarget(event.target),
        playerFocused: inPlayer(event.target),
        modified: event.ctrlKey || event.altKey || event.metaKey,
        dialogOpen: modalOpen(),
      });
      if (action.kind === "none") return;
      event.preventDefault();
      act(action);
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [onDigit, playLast, step]);

  useEffect(
    () => () => {
      clearTimeout(digitTimer.current);
      clearTimeout(noticeTimer.current);
    },
    [],
  );

  return { digits, notice, lastChannel, playLast, step };
}
