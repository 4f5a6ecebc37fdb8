import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { useRef, useState } from "react";
import { afterEach, describe, expect, it } from "vitest";
import { useReturnFocus } from "./use-return-focus";

function Menu() {
  const [open, setOpen] = useState(false);
  const root = useRef<HTMLDivElement>(null);
  useReturnFocus(open, root);
  return (
    <>
      <div ref={root}>
        <button type="button" onClick={() => setOpen((o) => !o)}>
          Source
        </button>
        {open && (
          <div role="menu">
            <button type="button" role="menuitem" autoFocus onClick={() => setOpen(false)}>
              Choose
            </button>
            <input aria-label="Kept open" />
          </div>
        )}
      </div>
      <button type="button" onClick={() => setOpen(false)}>
        Elsewhere
      </button>
    </>
  );
}

describe("useReturnFocus", () => {
  afterEach(cleanup);

  it("gives focus back to the opener when what it opened closes and took the focus with it", () => {
    render(<Menu />);
    const opener = screen.getByRole("button", { name: "Source" });
    act(() => opener.focus());
    fireEvent.click(opener);
    expect(screen.getByRole("menuitem")).toHaveFocus();

    fireEvent.click(screen.getByRole("menuitem"));
    expect(screen.queryByRole("menu")).toBeNull();
    expect(opener).toHaveFocus();
  });

  it("leaves focus where the user put it outside", () => {
    render(<Menu />);
    const opener = screen.getByRole("button", { name: "Source" });
    act(() => opener.focus());
    fireEvent.click(opener);
    const elsewhere = screen.getByRole("button", { name: "Elsewhere" });
    act(() => elsewhere.focus());
    fireEvent.click(elsewhere);
    expect(screen.queryByRole("menu")).toBeNull();
    expect(elsewhere).toHaveFocus();
  });
});
