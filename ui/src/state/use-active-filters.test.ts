import { act, renderHook } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { appStore } from "./app-store";
import { useActiveFilters } from "./use-active-filters";

describe("useActiveFilters", () => {
  it("follows the active playlist and re-renders only on change", () => {
    let renders = 0;
    const { result } = renderHook(() => (renders++, useActiveFilters()));
    act(() => result.current.hideChannel("1")); // no active playlist: nothing
    expect(result.current.hiddenChannels).toEqual([]);
    act(() => appStore.getState().addPlaylist({ id: "p", name: "P", type: "m3u", active: true }));
    act(() => result.current.hideChannel("1"));
    expect(result.current.hiddenChannels).toEqual(["1"]);
    const before = renders;
    act(() => appStore.getState().setSearchOpen(true));
    expect(renders).toBe(before);
  });
});
