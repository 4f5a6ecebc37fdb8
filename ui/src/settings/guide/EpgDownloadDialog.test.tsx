import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { blankProgress, type DownloadProgress } from "../../data/guide/download-full-epg";
import { EpgDownloadDialog } from "./EpgDownloadDialog";

const record = (changes: Partial<DownloadProgress>): DownloadProgress => ({
  ...blankProgress(),
  currentCategory: "All Channels",
  categoryIndex: 1,
  totalCategories: 1,
  ...changes,
});

const show = (progress: DownloadProgress | null, extra: Partial<Parameters<typeof EpgDownloadDialog>[0]> = {}) =>
  render(<EpgDownloadDialog open progress={progress} onClose={() => {}} cancellable onCancel={() => {}} {...extra} />);

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe("EPG download dialog", () => {
  it.each([
    [
      record({ phase: "channels", currentCategory: "News", categoryIndex: 2, totalCategories: 8, percentage: 45 }),
      "Downloading EPG Data",
      ["Loading channels: News", "Overall Progress", "45%", "2/8", "Cancel Download"],
    ],
    [
      record({ percentage: 70, message: "Saving EPG data: 25/80 channels", currentChannelName: "BBC One" }),
      "Downloading EPG Data",
      ["Current Channel", "BBC One", "This may take 10-15 minutes depending on your provider"],
    ],
    [
      record({ phase: "complete", percentage: 100, totalChannels: 80, successCount: 60, errorCount: 20 }),
      "EPG Download Complete",
      [
        "TV Guide data is ready",
        "Download Complete!",
        "Successfully loaded EPG data for 60 of your channels.",
        "(20 channels in XMLTV are not part of your subscription)",
        "60 (75%)",
        "Close",
      ],
    ],
    [
      record({ phase: "error", message: "Download failed: All EPG sources failed after retry: HTTP 404" }),
      "EPG Download Failed",
      [
        "An error occurred during download",
        "Download Failed",
        "Download failed: All EPG sources failed after retry: HTTP 404",
        "Close",
      ],
    ],
  ])("shows %#", (progress, heading, texts) => {
    show(progress);
    expect(screen.getByRole("dialog", { name: heading })).toBeInTheDocument();
    for (const text of texts) expect(screen.getAllByText(text, { exact: false }).length).toBeGreaterThan(0);
    expect(screen.queryByText("Overall Progress") === null).toBe(progress.phase === "error");
  });

  it("lists the first 50 skipped guide channels and the playlist channels without a guide", () => {
    const errors = Array.from({ length: 53 }, (_, i) => ({
      category: "All Channels",
      channel: `xml ${i}`,
      error: "x",
    }));
    const onChooseGuide = vi.fn();
    show(record({ phase: "complete", successCount: 5, errorCount: 53, errors }), {
      channelsWithoutGuide: ["Local TV"],
      onChooseGuide,
    });
    fireEvent.click(screen.getByRole("button", { name: /Technical Details \(5 succeeded, 53 skipped\) Show/ }));
    expect(screen.getByText("Channels without EPG data (normal):")).toBeInTheDocument();
    expect(screen.getByText("xml 49")).toBeInTheDocument();
    expect(screen.queryByText("xml 50")).toBeNull();
    expect(screen.getByText("...and 3 more")).toBeInTheDocument();
    fireEvent.click(screen.getByRole("button", { name: "Local TV" })); // leads to choosing its guide channel
    expect(onChooseGuide).toHaveBeenCalledWith("Local TV");
    expect(screen.getByRole("button", { name: /Hide/ })).toBeInTheDocument();
  });

  it("warns of a stall after 30 seconds without a record, and a new record clears it", () => {
    vi.useFakeTimers();
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const first = record({ percentage: 10, message: "Downloading XMLTV EPG data..." });
    const view = show(first);
    act(() => void vi.advanceTimersByTime(30_000));
    expect(screen.queryByText("Download May Be Stalled")).toBeNull();
    act(() => void vi.advanceTimersByTime(5_000));
    expect(screen.getByText("Download May Be Stalled")).toBeInTheDocument();
    expect(warn).toHaveBeenCalledWith("[EPG Download] Download appears stalled - no progress for 30 seconds");
    view.rerender(
      <EpgDownloadDialog
        open
        progress={{ ...first, percentage: 30 }}
        onClose={() => {}}
        cancellable
        onCancel={() => {}}
      />,
    );
    expect(screen.queryByText("Download May Be Stalled")).toBeNull();
  });

  it("never reports a stall once the download has ended", () => {
    vi.useFakeTimers();
    show(record({ phase: "complete", percentage: 100 }));
    act(() => void vi.advanceTimersByTime(60_000));
    expect(screen.queryByText("Download May Be Stalled")).toBeNull();
  });
});
