import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { ExternalControls } from "./ExternalControls";
import { installFakeBridge, type FakeBridge } from "../test/fake-bridge";

// The buttons over mpv send the core typed commands, never mpv's own text.
describe("ExternalControls", () => {
  let bridge: FakeBridge;
  beforeEach(() => {
    bridge = installFakeBridge({ send_mpv_command: () => null });
  });
  afterEach(() => {
    cleanup();
    bridge.restore();
  });

  it.each([
    ["Back 10 seconds", { command: "seek", seconds: -10 }],
    ["Pause", { command: "pause" }],
    ["Forward 10 seconds", { command: "seek", seconds: 10 }],
    ["Cycle Subtitles (CC)", { command: "subtitles" }],
  ])("%s", async (title, args) => {
    render(
      <ExternalControls
        header={null}
        title="Movie"
        url="http://h/movie/u/p/1.mkv"
        info={[]}
        testId="native"
        onStop={() => {}}
        onCopied={() => {}}
      />,
    );
    fireEvent.click(screen.getByTitle(title));
    await waitFor(() => expect(bridge.calls).toEqual([{ name: "send_mpv_command", args }]));
  });
});
