import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { ToastStack } from "./ToastStack";
import { normalizeToast, showToast } from "./toast";

describe("toasts", () => {
  afterEach(() => vi.useRealTimers());

  it("normalises a record: unknown type is info, no duration is 8 s", () => {
    expect(normalizeToast({ title: "T", type: "fancy" as never })).toMatchObject({ type: "info", duration: 8000 });
    expect(normalizeToast({ title: "T", type: "error", duration: 2000 })).toMatchObject({
      type: "error",
      duration: 2000,
    });
  });

  it("stacks toasts in order of arrival and removes each after its duration and fade", () => {
    vi.useFakeTimers();
    render(<ToastStack />);
    act(() => showToast({ title: "First", message: "a\nb", type: "success" }));
    act(() => showToast({ title: "Second", duration: 1000 }));
    expect(screen.getAllByTestId("toast").map((t) => t.textContent)).toEqual(["✅Firsta\nb", "Second"]);
    act(() => vi.advanceTimersByTime(1000));
    act(() => vi.advanceTimersByTime(300));
    expect(screen.queryByText("Second")).toBeNull();
    act(() => vi.advanceTimersByTime(7999 - 1300));
    expect(screen.getByText("First")).toBeInTheDocument();
    act(() => vi.advanceTimersByTime(1));
    act(() => vi.advanceTimersByTime(300));
    expect(screen.queryByText("First")).toBeNull();
  });

  it("closes at once from the dismiss button (after the fade)", () => {
    vi.useFakeTimers();
    render(<ToastStack />);
    act(() => showToast({ title: "Saved" }));
    fireEvent.click(screen.getByRole("button", { name: "Dismiss notification" }));
    act(() => vi.advanceTimersByTime(300));
    expect(screen.queryByText("Saved")).toBeNull();
  });
});
