import { cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { GuideChannelDialog, type GuideChannelDialogProps } from "./GuideChannelDialog";

const keys = [
  { key: "bbc2.uk", name: "BBC Two" },
  { key: "cnn.us", name: "CNN International" },
  { key: "skysports.news.uk", name: "Sky Sports News" },
];

function show(over: Partial<GuideChannelDialogProps> = {}) {
  const props: GuideChannelDialogProps = {
    channel: { name: "Sky Sports News HD" },
    keys,
    onChoose: vi.fn(),
    onRemove: vi.fn(),
    onClose: vi.fn(),
    ...over,
  };
  render(<GuideChannelDialog {...props} />);
  return props;
}

const options = () => within(screen.getByRole("listbox")).getAllByRole("option");

afterEach(cleanup);

describe("choosing a guide channel", () => {
  it("puts the likeliest first, searches names and ids, and keeps the choice", () => {
    const props = show();
    expect(options()[0]).toHaveTextContent("Sky Sports News");
    expect(options()[0]).toHaveTextContent("Suggested");
    fireEvent.change(screen.getByLabelText("Search guide channels"), { target: { value: "international" } });
    expect(options().map((o) => o.textContent)).toEqual(["CNN International cnn.us"]);
    fireEvent.click(options()[0]);
    expect(props.onChoose).toHaveBeenCalledWith("cnn.us");
    expect(screen.queryByRole("button", { name: "Remove mapping" })).toBeNull();
  });

  it.each([
    [null, "Loading guide channels..."],
    [[], "No guide downloaded for this source yet."],
  ])("says why there is nothing to choose (%j)", (list, text) => {
    show({ keys: list });
    expect(screen.getByText(text)).toBeInTheDocument();
  });

  it("offers to remove an earlier choice", () => {
    const props = show({ current: "bbc2.uk" });
    expect(screen.getByText("bbc2.uk", { selector: "p code" })).toBeInTheDocument();
    fireEvent.click(screen.getByRole("button", { name: "Remove mapping" }));
    expect(props.onRemove).toHaveBeenCalled();
  });
});
