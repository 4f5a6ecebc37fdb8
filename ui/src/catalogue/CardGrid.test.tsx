import { fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { CardGrid, columnsFor } from "./CardGrid";
import { FIRST_DRAWN } from "./catalogue-rules";

const CARD = 100;
const ROW = 50;
const items = Array.from({ length: 400 }, (_, i) => `Item ${i}`);

const WIDTH = 900;
const heightFor = (cards: number) => `${Math.ceil(cards / columnsFor(WIDTH, CARD)) * ROW}px`;

function grid(list: string[], listKey: string) {
  return (
    <CardGrid
      items={list}
      listKey={listKey}
      keyOf={(item) => item}
      renderCard={(item) => <span data-testid="card">{item}</span>}
      cardWidth={CARD}
      rowHeight={ROW}
      testId="grid"
    />
  );
}

const scrollNearBottom = () => {
  const element = screen.getByTestId("grid");
  fireEvent.scroll(element, { target: { scrollTop: 10_000 } });
};
const drawnHeight = () => (screen.getByTestId("grid").firstElementChild as HTMLElement).style.height;

describe("CardGrid", () => {
  beforeEach(() => {
    vi.spyOn(Element.prototype, "clientHeight", "get").mockReturnValue(400);
    vi.spyOn(Element.prototype, "clientWidth", "get").mockReturnValue(WIDTH);
    vi.spyOn(Element.prototype, "scrollHeight", "get").mockReturnValue(1000);
  });
  afterEach(() => vi.restoreAllMocks());

  it("draws more cards near the bottom and starts a new list at the top with the first cards", () => {
    const { rerender } = render(grid(items, "all:"));
    expect(drawnHeight()).toBe(heightFor(FIRST_DRAWN));
    scrollNearBottom();
    expect(drawnHeight()).toBe(heightFor(FIRST_DRAWN + 50));

    // A keystroke: a new list under the same grid.
    rerender(
      grid(
        items.filter((item) => item.includes("1")),
        "all:1",
      ),
    );
    expect(drawnHeight()).toBe(heightFor(FIRST_DRAWN));
    expect(screen.getByTestId("grid").scrollTop).toBe(0);
    expect(screen.getAllByTestId("card")[0].textContent).toBe("Item 1");
  });

  it("keeps the card of an item still in the list", () => {
    const { rerender } = render(grid(items, "all:"));
    const first = screen.getAllByTestId("card")[0];
    rerender(
      grid(
        items.filter((item) => item !== "Item 3"),
        "all:x",
      ),
    );
    expect(screen.getAllByTestId("card")[0]).toBe(first);
  });
});
