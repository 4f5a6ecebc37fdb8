import { act, renderHook } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { useChannelPlayback } from "./use-channel-playback";

describe("back to live", () => {
  it("starts a new player each time, so a second call does not leave the one it stopped", async () => {
    const { result } = renderHook(() => useChannelPlayback(null));
    await act(() => result.current.backToLive());
    const first = result.current.playerAttempt;
    await act(() => result.current.backToLive());
    expect(result.current.playerAttempt).not.toBe(first);
    expect(result.current.catchUp).toBeNull();
    expect(result.current.autoplay).toBe(true);
  });
});
