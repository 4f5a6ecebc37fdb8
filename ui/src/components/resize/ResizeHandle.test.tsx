import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { ResizeHandle } from "./ResizeHandle";
import { useResizableWidth, widthForKey } from "./use-resizable-width";

function Column() {
  const column = useResizableWidth("testColumnWidth", 280, 180, 400);
  return <ResizeHandle className="edge" label="Resize categories" edge={column.edge((x) => x)} />;
}

describe("a column's resize handle", () => {
  afterEach(() => {
    cleanup();
    window.localStorage.clear();
  });

  it.each([
    ["ArrowRight", false, 280, 290],
    ["ArrowLeft", true, 280, 230],
    ["ArrowLeft", false, 185, 180],
    ["ArrowRight", true, 380, 400],
    ["Home", false, 280, 180],
    ["End", false, 280, 400],
    ["ArrowUp", false, 280, null],
  ])("%s (Shift: %s) from %i gives %s", (key, shift, width, next) => {
    expect(widthForKey(key, shift, width, 180, 400)).toBe(next);
  });

  it("is a focusable separator that keys and the pointer move, remembering the width", () => {
    render(<Column />);
    const handle = screen.getByRole("separator", { name: "Resize categories" });
    expect(handle).toHaveAttribute("tabindex", "0");
    expect(handle).toHaveAttribute("aria-orientation", "vertical");
    expect(handle).toHaveAttribute("aria-valuemin", "180");
    expect(handle).toHaveAttribute("aria-valuemax", "400");
    for (const [key, shiftKey, width] of [
      ["ArrowRight", false, "290"],
      ["ArrowLeft", true, "240"],
      ["End", false, "400"],
    ] as const) {
      fireEvent.keyDown(handle, { key, shiftKey });
      expect(handle).toHaveAttribute("aria-valuenow", width);
      expect(window.localStorage.getItem("testColumnWidth")).toBe(width);
    }
    fireEvent.pointerDown(handle);
    fireEvent.pointerMove(window, { clientX: 200 });
    fireEvent.pointerUp(window);
    expect(handle).toHaveAttribute("aria-valuenow", "200");
    expect(window.localStorage.getItem("testColumnWidth")).toBe("200");
  });
});
