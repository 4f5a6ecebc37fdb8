import { act, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { LiveChannel } from "./live-channel";
import { useZapping } from "./use-zapping";
import { NUMBER_ENTRY_MS } from "./zapping";

const channel = (n: number): LiveChannel => ({ id: `c${n}`, name: `Channel ${n}`, group: "G", url: "", num: n });
const twelve = Array.from({ length: 12 }, (_, i) => channel(i + 1));

describe("typed channel numbers", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  function zapping(list: LiveChannel[]) {
    const play = vi.fn();
    const view = renderHook(() => useZapping({ list, selected: null, play, showInfo: () => {}, toggleMute: () => {} }));
    const type = (key: string) => act(() => void window.dispatchEvent(new KeyboardEvent("keydown", { key })));
    return { play, view, type };
  }

  it("waits for another digit while a longer number could follow, and takes the number when none comes", () => {
    const { play, view, type } = zapping(twelve);
    type("1"); // 1, 10, 11 or 12
    expect(view.result.current.digits).toBe("1");
    act(() => void vi.advanceTimersByTime(NUMBER_ENTRY_MS - 1));
    expect(play).not.toHaveBeenCalled();
    act(() => void vi.advanceTimersByTime(1));
    expect(play.mock.calls).toEqual([[twelve[0]]]);
    expect(view.result.current.digits).toBe("");
  });

  it("takes two digits typed within the wait as one number, and each new digit waits again", () => {
    const { play, type } = zapping(twelve);
    type("1");
    act(() => void vi.advanceTimersByTime(NUMBER_ENTRY_MS - 1));
    type("2");
    expect(play.mock.calls).toEqual([[twelve[11]]]);
    act(() => void vi.advanceTimersByTime(NUMBER_ENTRY_MS * 2));
    expect(play).toHaveBeenCalledTimes(1);
  });

  it("says at once that no channel has a number, and waits where a longer one could follow", () => {
    const { play, view, type } = zapping(twelve.slice(0, 2).concat(channel(20)));
    type("3");
    expect(view.result.current.notice).toBe("No channel 3");
    type("2");
    expect(view.result.current.digits).toBe("2"); // 2 or 20
    act(() => void vi.advanceTimersByTime(NUMBER_ENTRY_MS));
    expect(play.mock.calls).toEqual([[twelve[1]]]);
  });
});
