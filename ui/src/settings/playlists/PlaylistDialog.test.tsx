import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { FlowReport, FlowResult } from "../../data/sources/flow-steps";
import type { Playlist } from "../../state/types";
import { installFakeBridge, type FakeBridge } from "../../test/fake-bridge";
import { PlaylistDialog, type PlaylistDialogFlows } from "./PlaylistDialog";

const button = (name: string) => screen.getByRole("button", { name });

describe("the add and edit dialog", () => {
  let bridge: FakeBridge | undefined;
  afterEach(() => {
    bridge?.restore();
    bridge = undefined;
  });

  it.each([
    ["Xtream with a blank field", [], "Please fill in all XtremeCode fields"],
    ["M3U without an address", ["M3U Playlist"], "Please enter an M3U URL"],
    ["M3U upload without a file", ["M3U Playlist", "Upload File"], "Please select an M3U file"],
  ])("%s shows the flow's message above the form and stays open", async (_name, clicks, message) => {
    const onClose = vi.fn();
    render(<PlaylistDialog onClose={onClose} />);
    for (const label of clicks) fireEvent.click(screen.getByRole("radio", { name: label }));
    fireEvent.click(button("Add Playlist"));
    expect(await screen.findByRole("alert")).toHaveTextContent(message);
    expect(onClose).not.toHaveBeenCalled();
  });

  it("makes each choice one tab stop that the arrow keys move and check", () => {
    render(<PlaylistDialog onClose={() => {}} />);
    for (const [group, key, checked] of [
      ["Playlist type", "ArrowRight", "M3U Playlist"],
      ["Playlist source", "ArrowLeft", "Upload File"],
      ["Stream Output Format", "ArrowDown", "HLS (.m3u8)"],
      ["Playlist Color", "End", "#6C757D"],
      ["Playlist type", "Home", "Xtream Codes"],
    ]) {
      const radios = within(screen.getByRole("radiogroup", { name: group })).getAllByRole("radio");
      const stops = () => radios.filter((r) => r.tabIndex === 0);
      expect(stops()).toHaveLength(1);
      fireEvent.keyDown(stops()[0], { key });
      const now = screen.getByRole("radio", { name: checked });
      expect(now).toHaveAttribute("aria-checked", "true");
      expect(now).toHaveFocus();
      expect(stops()).toEqual([now]);
    }
  });

  it("disables both buttons and shows the steps while the add runs; closes on success", async () => {
    let finish!: (r: FlowResult<Playlist>) => void;
    let report!: FlowReport;
    const flows: PlaylistDialogFlows = {
      add: (_form, r) => ((report = r), new Promise((resolve) => (finish = resolve))),
      edit: vi.fn(),
    };
    const onClose = vi.fn();
    render(<PlaylistDialog onClose={onClose} flows={flows} />);
    fireEvent.change(screen.getByPlaceholderText("http://example.com:8080"), {
      target: { value: "http://panel:8080" },
    });
    fireEvent.click(button("Add Playlist"));

    expect(await screen.findByRole("button", { name: "Processing..." })).toBeDisabled();
    expect(button("Cancel")).toBeDisabled();
    act(() =>
      report.onSteps!([
        { id: "auth", label: "Checking server status", state: "complete" },
        { id: "channels", label: "Fetching live stream channels", state: "complete", count: 12345 },
        { id: "saving", label: "Saving information", state: "active" },
      ]),
    );
    const panel = screen.getByTestId("save-panel");
    expect(panel).toHaveTextContent("New Playlist");
    expect(panel).toHaveTextContent("Setting up your content...");
    expect(panel).toHaveTextContent("Fetching live stream channels (12,345)");
    fireEvent.keyDown(screen.getByRole("dialog"), { key: "Escape" });
    expect(onClose).not.toHaveBeenCalled();

    await act(async () => finish({ ok: true, value: { id: "1", name: "panel", type: "xtream" } }));
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it("edits with the source's values and saves through the edit flow", async () => {
    const edit = vi.fn((_p: Playlist, _f: unknown): FlowResult<Playlist> => ({ ok: true, value: _p }));
    const playlist: Playlist = {
      id: "p1",
      name: "Home",
      type: "m3u",
      url: "http://host/list.m3u",
      color: "#4ECDC4",
      additionalEpgUrls: ["http://guide/a.xml"],
    };
    render(<PlaylistDialog playlist={playlist} onClose={() => {}} flows={{ add: vi.fn(), edit }} />);
    expect(screen.getByRole("dialog", { name: "Edit Playlist" })).toBeInTheDocument();
    expect(screen.getByRole("radio", { name: "#4ECDC4" })).toHaveAttribute("aria-checked", "true");
    const extra = screen.getByPlaceholderText("Add another EPG URL...");
    fireEvent.change(extra, { target: { value: "  http://guide/b.xml  " } });
    fireEvent.keyDown(extra, { key: "Enter" });
    fireEvent.change(extra, { target: { value: "   " } });
    fireEvent.click(button("Add"));
    fireEvent.click(button("Remove http://guide/a.xml"));
    fireEvent.change(screen.getByLabelText(/Guide time shift/), { target: { value: "2" } });
    fireEvent.click(button("Save Changes"));
    await waitFor(() => expect(edit).toHaveBeenCalled());
    expect(edit.mock.calls[0][1]).toMatchObject({
      name: "Home",
      additionalEpgUrls: ["http://guide/b.xml"],
      guideTimeShift: 2,
      color: "#4ECDC4",
    });
  });

  it("names the source after a picked file when the name is empty", async () => {
    render(<PlaylistDialog onClose={() => {}} />);
    fireEvent.click(screen.getByRole("radio", { name: "M3U Playlist" }));
    fireEvent.click(screen.getByRole("radio", { name: "Upload File" }));
    expect(button("Click to upload .m3u file")).toBeInTheDocument();
    const input = screen.getByLabelText<HTMLInputElement>("Select M3U File");
    const file = new File(["#EXTM3U\n"], "Sports Pack.m3u8");
    fireEvent.change(input, { target: { files: [file] } });
    expect(await screen.findByRole("button", { name: "Sports Pack.m3u8" })).toBeInTheDocument();
    expect(screen.getByPlaceholderText("My IPTV")).toHaveValue("Sports Pack");
  });

  it("pastes the clipboard's text into the password field only", async () => {
    bridge = installFakeBridge({ clipboard_read_text: () => "s3cret", clipboard_write_text: () => null });
    render(<PlaylistDialog onClose={() => {}} />);
    const password = screen.getByPlaceholderText("Password");
    fireEvent.contextMenu(password);
    fireEvent.click(within(screen.getByRole("menu")).getByRole("menuitem", { name: "Paste" }));
    await waitFor(() => expect(password).toHaveValue("s3cret"));
    expect(screen.getByPlaceholderText("Username")).toHaveValue("");
    expect(screen.getByPlaceholderText("http://example.com:8080")).toHaveValue("");

    fireEvent.contextMenu(password);
    fireEvent.click(within(screen.getByRole("menu")).getByRole("menuitem", { name: "Copy" }));
    await waitFor(() =>
      expect(bridge!.calls).toContainEqual({ name: "clipboard_write_text", args: { text: "s3cret" } }),
    );
  });

  it("Escape in the field menu closes the menu only; the next Escape closes the dialog", () => {
    const onClose = vi.fn();
    render(<PlaylistDialog onClose={onClose} />);
    const name = screen.getByPlaceholderText("My IPTV");
    fireEvent.change(name, { target: { value: "Typed" } });
    fireEvent.contextMenu(name);
    expect(screen.getByRole("menu")).toBeInTheDocument();
    fireEvent.keyDown(name, { key: "Escape" });
    expect(screen.queryByRole("menu")).not.toBeInTheDocument();
    expect(onClose).not.toHaveBeenCalled();
    expect(name).toHaveValue("Typed");
    fireEvent.keyDown(name, { key: "Escape" });
    expect(onClose).toHaveBeenCalledTimes(1);
  });
});
