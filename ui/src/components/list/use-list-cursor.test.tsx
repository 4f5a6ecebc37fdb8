import { act, fireEvent, render } from "@testing-library/react";
import { useState } from "react";
import { createRoot } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { listKeyTarget } from "../../lib/list-keys";
import { useListCursor } from "./use-list-cursor";

const ITEMS = ["All Channels", "News", "Kids"];
let select: (id: string) => void = () => {};

function Probe() {
  const [selected, setSelected] = useState("All Channels");
  select = setSelected;
  const { active, moveTo } = useListCursor(ITEMS.length, ITEMS.indexOf(selected), selected);
  return (
    <ul
      role="listbox"
      data-selected={selected}
      data-active={ITEMS[active]}
      onKeyDown={(event) => {
        const target = listKeyTarget(event.key, active, ITEMS.length);
        if (target !== null) moveTo(target);
      }}
    />
  );
}

it("starts again from the selected item after each new selection, also on a return to an earlier one", () => {
  const list = render(<Probe />).container.querySelector<HTMLElement>("[role=listbox]")!;
  act(() => select("News"));
  fireEvent.keyDown(list, { key: "ArrowDown" });
  expect(list.dataset.active).toBe("Kids");
  act(() => select("All Channels"));
  expect(list.dataset.active).toBe("All Channels");
  act(() => select("News"));
  expect(list.dataset.active).toBe("News");
});

// The page's own scheduling, not act(): a selection that arrives from a load
// is drawn in one task and its effects run in a later one.
describe("on a busy page", () => {
  const actEnvironment = globalThis as { IS_REACT_ACT_ENVIRONMENT?: unknown };
  const macrotask = () => new Promise((resolve) => setTimeout(resolve, 0));
  let container: HTMLDivElement;
  let previous: unknown;
  beforeEach(() => {
    previous = actEnvironment.IS_REACT_ACT_ENVIRONMENT;
    actEnvironment.IS_REACT_ACT_ENVIRONMENT = false;
    container = document.body.appendChild(document.createElement("div"));
  });
  afterEach(() => {
    actEnvironment.IS_REACT_ACT_ENVIRONMENT = previous;
    container.remove();
  });

  it("keeps a key pressed after a new selection is drawn and before its effects ran", async () => {
    const root = createRoot(container);
    root.render(<Probe />);
    while (!container.querySelector("[role=listbox]")) await macrotask();
    const list = container.querySelector<HTMLElement>("[role=listbox]")!;

    // The key comes as soon as the selection shows, before the next task.
    const pressed = new Promise<void>((resolve) => {
      const observer = new MutationObserver(() => {
        if (list.dataset.selected !== "News") return;
        observer.disconnect();
        list.dispatchEvent(new KeyboardEvent("keydown", { key: "ArrowDown", bubbles: true }));
        resolve();
      });
      observer.observe(list, { attributes: true });
    });
    setTimeout(() => select("News"), 0);
    await pressed;
    for (let i = 0; i < 5; i++) await macrotask();
    expect(list.dataset.active).toBe("Kids");
    root.unmount();
  });
});
