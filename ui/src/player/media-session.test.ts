import { afterAll, beforeAll, describe, expect, it, vi } from "vitest";
import { installFakeBridge, type FakeBridge } from "../test/fake-bridge";
import type { NowPlaying } from "../shell";
import {
  claimMediaControls,
  createMediaPublisher,
  mediaHandedOver,
  nowPlayingOf,
  releaseMediaControls,
} from "./media-session";

const tick = () => new Promise((resolve) => setTimeout(resolve, 0));

describe("what the media controls show", () => {
  const next = () => {};
  it.each([
    [null, true, { state: "stopped" }],
    [{ title: "News One" }, true, { state: "playing", title: "News One", canNext: false, canPrevious: false }],
    [
      { title: "News One", artist: "Evening news", artUrl: "http://logo/1.png", onNext: next, onPrevious: next },
      false,
      {
        state: "paused",
        title: "News One",
        artist: "Evening news",
        artUrl: "http://logo/1.png",
        canNext: true,
        canPrevious: true,
      },
    ],
  ] as const)("%o, playing %s", (item, playing, shown) => {
    expect(nowPlayingOf(item, playing)).toEqual(shown);
  });

  it("sends only the latest state, one update at a time and in order", async () => {
    const sent: string[] = [];
    let release: () => void = () => {};
    const publisher = createMediaPublisher(async (now) => {
      sent.push(now.title ?? now.state);
      await new Promise<void>((resolve) => (release = resolve));
    });
    // A player leaving and the next arriving in one render: one update.
    publisher.set({ state: "stopped" });
    publisher.set({ state: "paused", title: "A" });
    await tick();
    expect(sent).toEqual(["A"]);
    // While it is on its way, two more changes: only the last follows it.
    publisher.set({ state: "playing", title: "B" });
    publisher.set({ state: "playing", title: "C" });
    await tick();
    expect(sent).toEqual(["A"]);
    release();
    await tick();
    expect(sent).toEqual(["A", "C"]);
    release();
    publisher.set({ state: "playing", title: "C" });
    await tick();
    expect(sent).toEqual(["A", "C"]);
  });
});

describe("the player that owns the media controls", () => {
  let bridge: FakeBridge;
  const shown: NowPlaying[] = [];
  beforeAll(() => {
    bridge = installFakeBridge({
      media_session_update: (args) => {
        shown.push(args as unknown as NowPlaying);
        return null;
      },
    });
  });
  afterAll(() => bridge.restore());

  const playing = (title: string): NowPlaying => ({ state: "playing", title });
  const last = () => shown[shown.length - 1];

  it("gets the desktop's requests; a player that left does not stop the one that came", async () => {
    const first = Symbol("first");
    const second = Symbol("second");
    const firstNext = vi.fn();
    const secondNext = vi.fn();
    claimMediaControls(first, playing("News One"), { next: firstNext });
    await tick();
    expect(last()).toEqual(playing("News One"));

    releaseMediaControls(first);
    claimMediaControls(second, playing("Sport Two"), { next: secondNext });
    releaseMediaControls(first);
    await tick();
    expect(last()).toEqual(playing("Sport Two"));

    bridge.emit("media-control", { action: "next" });
    expect(secondNext).toHaveBeenCalledTimes(1);
    expect(firstNext).not.toHaveBeenCalled();

    releaseMediaControls(second);
    await tick();
    expect(last()).toEqual({ state: "stopped" });
    bridge.emit("media-control", { action: "next" });
    expect(secondNext).toHaveBeenCalledTimes(1);
  });

  it("shows Stopped while the external player plays, until the window's player plays again", async () => {
    const id = Symbol("player");
    claimMediaControls(id, playing("News One"), {});
    mediaHandedOver();
    claimMediaControls(id, { state: "paused", title: "News One" }, {});
    await tick();
    expect(last()).toEqual({ state: "stopped" });
    claimMediaControls(id, playing("News One"), {});
    await tick();
    expect(last()).toEqual(playing("News One"));
    releaseMediaControls(id);
  });

  it("a new player in the window ends the hand-over even before it plays", async () => {
    const id = Symbol("player");
    claimMediaControls(id, playing("News One"), {});
    mediaHandedOver();
    releaseMediaControls(id);
    const next = Symbol("next");
    claimMediaControls(next, { state: "paused", title: "Sport Two" }, {});
    await tick();
    expect(last()).toEqual({ state: "paused", title: "Sport Two" });
    releaseMediaControls(next);
  });
});
