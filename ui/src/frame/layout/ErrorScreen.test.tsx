import { fireEvent, render, screen } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { ErrorScreen } from "./ErrorScreen";

function Broken(): never {
  throw new Error("bad channel list");
}

describe("the error screen", () => {
  it("replaces the interface, logs the error and offers a reload", () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const reload = vi.fn();
    render(
      <ErrorScreen onReload={reload}>
        <Broken />
      </ErrorScreen>,
    );
    expect(screen.getByRole("heading", { name: "Something went wrong" })).toBeInTheDocument();
    expect(screen.getByText(/malformed data from the playlist provider/)).toBeInTheDocument();
    expect(screen.getByText(/bad channel list/)).toBeInTheDocument();
    expect(error).toHaveBeenCalledWith("Uncaught error:", expect.any(Error), expect.anything());
    fireEvent.click(screen.getByRole("button", { name: "Reload Application" }));
    expect(reload).toHaveBeenCalled();
    error.mockRestore();
  });
});
