import { fireEvent, render, screen } from "@testing-library/react";
import { MemoryRouter } from "react-router-dom";
import { beforeEach, describe, expect, it } from "vitest";
import { appStore } from "../../state/app-store";
import { ParentalLockButton } from "./ParentalLockButton";

describe("the header's parental lock", () => {
  beforeEach(() => {
    appStore.getState().setParentalPin("1234");
  });

  it("asks for the PIN while locked: a wrong one is refused and cleared, the right one unlocks; a click locks again", () => {
    render(
      <MemoryRouter>
        <ParentalLockButton />
      </MemoryRouter>,
    );
    fireEvent.click(screen.getByRole("button", { name: "Parental lock on" }));
    const field = screen.getByLabelText("Enter PIN to Unlock");
    expect(field).toHaveAttribute("maxLength", "4");
    fireEvent.change(field, { target: { value: "9999" } });
    fireEvent.click(screen.getByRole("button", { name: "Unlock" }));
    expect(screen.getByRole("alert")).toHaveTextContent("Incorrect PIN");
    expect(field).toHaveValue("");
    expect(appStore.getState().isParentalLocked).toBe(true);

    fireEvent.change(field, { target: { value: "1234" } });
    fireEvent.submit(field.closest("form")!);
    expect(appStore.getState().isParentalLocked).toBe(false);
    expect(screen.queryByLabelText("Enter PIN to Unlock")).toBeNull();

    fireEvent.click(screen.getByRole("button", { name: "Parental lock off" }));
    expect(appStore.getState().isParentalLocked).toBe(true);
  });
});
