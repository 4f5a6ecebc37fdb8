import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { ShortcutHelp } from "./ShortcutHelp";

describe("the shortcut list", () => {
  afterEach(cleanup);

  it("opens and closes with ?, closes with Escape, and leaves ? typed in a field alone", () => {
    render(
      <>
        <input aria-label="Field" />
        <ShortcutHelp />
      </>,
    );
    const shown = () => screen.queryByTestId("shortcut-help") !== null;
    act(() => void fireEvent.keyDown(window, { key: "?" }));
    expect(shown()).toBe(true);
    expect(screen.getByText("Back to the last channel")).toBeInTheDocument();
    act(() => void fireEvent.keyDown(window, { key: "?" }));
    expect(shown()).toBe(false);

    act(() => void fireEvent.keyDown(window, { key: "?" }));
    act(() => void fireEvent.keyDown(document, { key: "Escape" }));
    expect(shown()).toBe(false);

    act(() => void fireEvent.keyDown(screen.getByLabelText("Field"), { key: "?" }));
    expect(shown()).toBe(false);
  });
});
