// @vitest-environment-options { "url": "https://app.kestro.test/index.html" }
import { cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { MemoryRouter } from "react-router-dom";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { appStore } from "../state/app-store";
import { installFakeBridge } from "../test/fake-bridge";
import { fakeShellState, shellHandlers } from "../test/fake-shell";
import { sqlHandlers } from "../test/sql-bridge";
import { GuideView } from "./GuideView";

function renderView() {
  return render(
    <MemoryRouter initialEntries={["/epg"]}>
      <GuideView />
    </MemoryRouter>,
  );
}

// The refresh runs the guide download, which stores the guide: this page is the shell's own.
describe("Guide view refresh", () => {
  beforeEach(() => {
    for (const level of ["log", "info", "warn", "error", "debug"] as const)
      vi.spyOn(console, level).mockImplementation(() => {});
    const channels = [
      { name: "News 24", stream_id: 2, epg_channel_id: "news24.uk", category_id: "1", category_name: "News" },
      ...Array.from({ length: 50 }, (_, i) => ({ name: `Kids ${i}`, stream_id: 100 + i, category_name: "Kids" })),
    ];
    appStore.setState({
      playlists: [{ id: "x1", name: "Panel", type: "xtream", server: "http://panel", username: "u", password: "p" }],
      activePlaylistId: "x1",
      channels,
    });
  });

  afterEach(() => {
    cleanup();
    vi.restoreAllMocks();
    window.localStorage.clear();
  });

  it("shows the refresh's real progress in its overlay", async () => {
    let emit: (name: string, payload: unknown) => void = () => {};
    const bridge = installFakeBridge({
      ...shellHandlers(fakeShellState()),
      ...(await sqlHandlers()),
      get_live_categories: () => [{ category_id: "1", category_name: "News" }],
      get_live_streams: () => [{ name: "News 24", stream_id: 2, category_id: "1" }],
      // The core's download streams on while the overlay is looked at.
      download_guide: () => {
        emit("guide_download_progress", {
          playlistId: "x1",
          phase: "epg",
          percentage: 20,
          message: "Downloading XMLTV EPG data: 12.0 MB of 48.0 MB...",
          currentChannelName: "",
          totalChannels: 0,
          successCount: 0,
          errorCount: 0,
        });
        return new Promise(() => {});
      },
    });
    emit = bridge.emit;
    renderView();
    fireEvent.click(await screen.findByRole("button", { name: /Refresh EPG/ }));
    const overlay = await screen.findByRole("dialog", { name: "Refreshing" });
    // The page's 30 % and a fifth of the core's 70 %.
    await waitFor(() => expect(overlay).toHaveTextContent("44% complete"));
    expect(overlay).toHaveTextContent("Downloading XMLTV EPG data: 12.0 MB of 48.0 MB...");
    expect(overlay).toHaveTextContent("0/0"); // no guide channel placed yet
    fireEvent.click(within(overlay).getByRole("button", { name: "Cancel" }));
  });
});
