import { fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { SHOW_TOAST_EVENT } from "../../frame/toasts/toast";
import { appStore } from "../../state/app-store";
import { ParentalTab } from "./ParentalTab";

let toasts: string[];
const onToast = (e: Event) => toasts.push((e as CustomEvent).detail.message);
const state = () => appStore.getState();
const type = (label: string, value: string) => fireEvent.change(screen.getByLabelText(label), { target: { value } });

beforeEach(() => {
  toasts = [];
  window.addEventListener(SHOW_TOAST_EVENT, onToast);
  appStore.setState({
    playlists: [{ id: "m", name: "Home", type: "m3u" }],
    activePlaylistId: "m",
    parentalPin: null,
    lockedCategories: [],
    isParentalLocked: true,
    channels: [
      { stream_id: 1, name: "A", group: "News" },
      { stream_id: 2, name: "B", group: "XXX Movies" },
      { stream_id: 3, name: "C", group: "Adult Night" },
    ],
  });
});
afterEach(() => window.removeEventListener(SHOW_TOAST_EVENT, onToast));

describe("the parental control tab", () => {
  it("sets up a PIN of exactly four digits, entered twice alike", () => {
    render(<ParentalTab />);
    for (const [pin, confirmation, problem] of [
      ["1e3", "1e3", "PIN must be 4 digits"],
      ["12", "12", "PIN must be 4 digits"],
      ["1234", "1243", "PINs do not match"],
    ]) {
      type("Enter 4-digit PIN", pin);
      type("Confirm PIN", confirmation);
      fireEvent.click(screen.getByRole("button", { name: "Enable Parental Control" }));
      expect(screen.getByRole("alert")).toHaveTextContent(problem);
      expect(state().parentalPin).toBeNull();
    }
    type("Enter 4-digit PIN", "2468");
    type("Confirm PIN", "2468");
    fireEvent.click(screen.getByRole("button", { name: "Enable Parental Control" }));
    expect(state().parentalPin).not.toContain("2468");
    expect(state().isParentalLocked).toBe(true);
    expect(screen.getByTestId("parental-manage")).toBeInTheDocument();
  });

  it("asks for the PIN on a new visit: a wrong one is refused and emptied, the right one unlocks for the run", () => {
    state().setParentalPin("2468");
    render(<ParentalTab />);
    const field = screen.getByLabelText("Enter PIN");
    expect(field).toHaveFocus();
    fireEvent.change(field, { target: { value: "1111" } });
    fireEvent.click(screen.getByRole("button", { name: "Unlock Settings" }));
    expect(screen.getByRole("alert")).toHaveTextContent("Incorrect PIN");
    expect(field).toHaveValue("");
    fireEvent.change(field, { target: { value: "2468" } });
    fireEvent.click(screen.getByRole("button", { name: "Unlock Settings" }));
    expect(state().isParentalLocked).toBe(false);
    expect(screen.getByTestId("parental-manage")).toBeInTheDocument();
  });

  it("locks categories by hand and by adult keywords, and disabling removes the PIN and every lock", () => {
    state().setParentalPin("2468");
    render(<ParentalTab />);
    type("Enter PIN", "2468");
    fireEvent.click(screen.getByRole("button", { name: "Unlock Settings" }));

    fireEvent.click(screen.getByRole("button", { name: /^News/ }));
    expect(state().lockedCategories).toEqual(["News"]);
    fireEvent.click(screen.getByRole("button", { name: "Auto-Lock" }));
    expect(state().lockedCategories).toEqual(["News", "Adult Night", "XXX Movies"]);
    expect(toasts.at(-1)).toBe("Locked 2 new categories containing adult keywords.");
    fireEvent.click(screen.getByRole("radio", { name: "Unlocked" }));
    expect(screen.getByText("No categories found.")).toBeInTheDocument();

    fireEvent.click(screen.getByRole("button", { name: "Disable" }));
    fireEvent.click(within(screen.getByRole("dialog")).getByRole("button", { name: "Disable" }));
    expect(state().parentalPin).toBeNull();
    expect(state().lockedCategories).toEqual([]);
    expect(screen.getByTestId("parental-setup")).toBeInTheDocument();
  });
});
