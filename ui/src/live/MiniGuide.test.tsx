import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { LiveChannel } from "./live-channel";
import { MiniGuide, type MiniGuideProps } from "./MiniGuide";

const at = (h: number, m: number) => new Date(2026, 2, 15, h, m).getTime();
const channels: LiveChannel[] = [
  { id: "1", name: "News & Sport", group: "UK", epgId: "news.uk", num: 7 },
  { id: "2", name: "Quiet", group: "UK" },
];
const programmes = {
  "news.uk": [
    { id: "p1", title: "catchup: old news", start: at(10, 0), end: at(12, 0) },
    { id: "p2", title: "Morning", start: at(10, 0), end: at(11, 0) },
    { id: "p3", title: "Tom & Jerry", start: at(11, 0), end: at(14, 30) },
  ],
};

function propsWith(over: Partial<MiniGuideProps> = {}): MiniGuideProps {
  return {
    channels,
    current: channels[0],
    programmes,
    loading: false,
    refreshing: false,
    loaded: true,
    status: "",
    now: at(10, 44),
    reminders: new Map(),
    onRefresh: vi.fn(),
    onClose: vi.fn(),
    onPlay: vi.fn(),
    onToggleReminder: vi.fn(),
    onChooseGuide: vi.fn(),
    ...over,
  };
}

function show(over: Partial<MiniGuideProps> = {}) {
  const props = propsWith(over);
  render(<MiniGuide {...props} />);
  return props;
}

const rowOf = (id: string) => document.getElementById(`miniguide-channel-${id}`) as HTMLElement;

Element.prototype.scrollIntoView = () => {}; // not drawn by the test document
afterEach(cleanup);

describe("the mini guide", () => {
  it("draws the half-hour slots from the current one, the cells and No Data", () => {
    show();
    const head = screen.getByText("Channels").parentElement as HTMLElement;
    expect(
      within(head)
        .getAllByText(/^\d\d:\d\d$/)
        .map((c) => c.textContent),
    ).toEqual(["10:30", "11:00", "11:30", "12:00", "12:30", "13:00", "13:30", "14:00"]);
    const news = rowOf("1");
    expect(news).toHaveClass("mg__row--current");
    const cells = [...news.querySelectorAll(".mg__cell")].map((c) => c.querySelector(".mg__title")?.textContent);
    expect(cells).toEqual(["Morning", ...Array(7).fill("Tom & Jerry")]);
    expect(within(news).getAllByText("11:00 - 14:30")).toHaveLength(7);
    expect(within(rowOf("2")).getAllByText("No Data")).toHaveLength(8);
  });

  it("plays a channel from its name, offers guide choice where there is none, and bells only later programmes", () => {
    const props = show();
    fireEvent.click(screen.getByText("Quiet"));
    expect(props.onPlay).toHaveBeenCalledWith(channels[1]);
    expect(within(rowOf("1")).queryByRole("button", { name: /Choose guide channel/ })).toBeNull();
    fireEvent.click(within(rowOf("2")).getByRole("button", { name: "Choose guide channel for Quiet" }));
    expect(props.onChooseGuide).toHaveBeenCalledWith(channels[1]);

    const bells = within(rowOf("1")).getAllByRole("button", { name: "Set reminder" });
    expect(bells).toHaveLength(7); // "Morning" has started
    fireEvent.click(bells[0]);
    expect(props.onToggleReminder).toHaveBeenCalledWith(
      { id: "p3", title: "Tom & Jerry", start: at(11, 0) },
      channels[0],
    );
  });

  it.each([
    ["before the first load", { programmes: {}, loaded: false }, "Loading EPG data..."],
    ["while loading", { programmes: {}, loading: true, status: "Loading EPG..." }, "Loading EPG..."],
  ])("says it is loading %s", (_, over, text) => {
    show(over);
    expect(screen.getAllByText(text).length).toBeGreaterThan(0);
    expect(screen.getByRole("button", { name: "Refresh EPG" })).toHaveProperty("disabled", "loading" in over);
  });

  it("brings the current channel's row into view once the rows are there", () => {
    vi.useFakeTimers();
    try {
      const scrolled: string[] = [];
      Element.prototype.scrollIntoView = function (this: Element) {
        scrolled.push(this.id);
      };
      const { rerender } = render(<MiniGuide {...propsWith({ programmes: {}, loaded: false, loading: true })} />);
      act(() => vi.advanceTimersByTime(500));
      expect(scrolled).toEqual([]);
      rerender(<MiniGuide {...propsWith()} />);
      act(() => vi.advanceTimersByTime(100));
      expect(scrolled).toEqual(["miniguide-channel-1"]);
    } finally {
      Element.prototype.scrollIntoView = () => {};
      vi.useRealTimers();
    }
  });

  it("marks what a channel's archive holds (ended or running) and plays it from its start", () => {
    const archived: LiveChannel = { id: "9", name: "Archive", group: "UK", epgId: "arch", archiveDays: 3 };
    const plain: LiveChannel = { id: "8", name: "Plain", group: "UK", epgId: "arch" };
    const list = [
      { title: "Ended", start: at(10, 0), end: at(10, 40) },
      { title: "Running", start: at(10, 40), end: at(11, 30) },
      { title: "Later", start: at(11, 30), end: at(14, 30) },
    ];
    const onCatchUp = vi.fn();
    show({ channels: [archived, plain], current: archived, programmes: { arch: list }, onCatchUp });
    const marked = (id: string) =>
      [...rowOf(id).querySelectorAll(".mg__cell--catchup")].map((c) => c.querySelector(".mg__title")?.textContent);
    expect(marked("9")).toEqual(["Ended", "Running"]);
    expect(marked("8")).toEqual([]);
    fireEvent.click(within(rowOf("9")).getByTitle("Watch from the start (catch-up): Running"));
    expect(onCatchUp).toHaveBeenCalledWith(archived, list[1]);
  });

  it("shows channels with No Data once a load found nothing", () => {
    show({ programmes: {}, loaded: true });
    expect(screen.queryByText("Loading EPG data...")).toBeNull();
    expect(screen.getAllByText("No Data")).toHaveLength(16);
  });
});
