import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useAutoHide } from "./use-auto-hide";

function Player() {
  const controls = useAutoHide(true);
  return (
    <div data-testid="player" onMouseMove={controls.poke}>
      <div data-testid="controls" data-visible={controls.visible} onFocus={controls.focusIn} onBlur={controls.focusOut}>
        <button type="button">Pause</button>
        <button type="button">Mute</button>
      </div>
      <button type="button">Outside</button>
    </div>
  );
}

const shown = () => screen.getByTestId("controls").dataset.visible === "true";
const wait = (ms: number) => act(() => vi.advanceTimersByTime(ms));

describe("controls that hide while playing", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => {
    cleanup();
    vi.useRealTimers();
  });

  it("stay shown while focus is inside them, and hide again once it leaves", () => {
    render(<Player />);
    fireEvent.mouseMove(screen.getByTestId("player"));
    wait(3000);
    expect(shown()).toBe(false);

    act(() => screen.getByRole("button", { name: "Pause" }).focus());
    expect(shown()).toBe(true);
    // Moving between the controls, or the pointer leaving a running timer, does not hide them.
    fireEvent.mouseMove(screen.getByTestId("player"));
    act(() => screen.getByRole("button", { name: "Mute" }).focus());
    wait(10_000);
    expect(shown()).toBe(true);

    act(() => screen.getByRole("button", { name: "Outside" }).focus());
    wait(2900);
    expect(shown()).toBe(true);
    wait(100);
    expect(shown()).toBe(false);
  });
});
