import { fireEvent, render, screen } from "@testing-library/react";
import { MemoryRouter, Route, Routes } from "react-router-dom";
import { describe, expect, it } from "vitest";
import { appStore } from "../../state/app-store";
import type { Playlist } from "../../state/types";
import { HomePlaceholder } from "./HomePlaceholder";

const source: Playlist = { id: "x", name: "Panel", type: "xtream", channelCount: 1200 };

function renderHome() {
  render(
    <MemoryRouter initialEntries={["/"]}>
      <Routes>
        <Route path="/" element={<HomePlaceholder />} />
        <Route path="/settings" element={<p>settings page</p>} />
      </Routes>
    </MemoryRouter>,
  );
}

describe("the home page", () => {
  it.each<[string, Playlist[], string | null]>([
    ["no source", [], null],
    ["sources but none active", [source], null],
    ["an active source", [source], "x"],
  ])("with %s", (_case, playlists, activePlaylistId) => {
    appStore.setState({ playlists, activePlaylistId });
    renderHome();
    const empty = screen.queryByRole("heading", { name: "No Playlist Configured" });
    if (activePlaylistId) {
      expect(empty).toBeNull();
      expect(screen.getByText("Watching from Panel · 1,200 channels")).toBeInTheDocument();
      return;
    }
    expect(empty).toBeInTheDocument();
    expect(screen.getByText("Add an IPTV playlist to start watching Live TV, Movies, and Series.")).toBeInTheDocument();
    fireEvent.click(screen.getByRole("button", { name: "Add Playlist" }));
    expect(screen.getByText("settings page")).toBeInTheDocument();
  });
});
