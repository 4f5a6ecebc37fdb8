// What plays in the window, told to the desktop's media controls, and their
// requests handed to the player that plays. One player at a time owns the
// controls: the one that published last.
import { isInShell } from "../bridge";
import { mediaControls, type MediaControlAction, type NowPlaying } from "../shell";

/** What a view tells about the item its player plays, and what Next/Previous/Stop do. */
export interface MediaItem {
  title: string;
  /** The programme on air, for a live channel. */
  artist?: string;
  artUrl?: string;
  onNext?(): void;
  onPrevious?(): void;
  /** Stop; without it Stop pauses. */
  onStop?(): void;
}

const STOPPED: NowPlaying = { state: "stopped" };

export function nowPlayingOf(item: MediaItem | null, playing: boolean): NowPlaying {
  if (!item) return STOPPED;
  return {
    state: playing ? "playing" : "paused",
    title: item.title,
    ...(item.artist ? { artist: item.artist } : {}),
    ...(item.artUrl ? { artUrl: item.artUrl } : {}),
    canNext: !!item.onNext,
    canPrevious: !!item.onPrevious,
  };
}

const same = (a: NowPlaying | null, b: NowPlaying) => a !== null && JSON.stringify(a) === JSON.stringify(b);

/**
 * Sends the latest state only: changes made in one go (a player that leaves
 * and the next that arrives in the same render) become one update, and
 * updates leave one at a time, in order.
 */
export function createMediaPublisher(send: (now: NowPlaying) => Promise<unknown>) {
  let wanted: NowPlaying = STOPPED;
  let sent: NowPlaying | null = null;
  let busy = false;
  let scheduled = false;

  const flush = async () => {
    scheduled = false;
    if (busy) return;
    busy = true;
    while (!same(sent, wanted)) {
      const now = wanted;
      try {
        await send(now);
      } catch (error) {
        console.warn("[Player] Media controls not updated:", String(error));
      }
      sent = now;
    }
    busy = false;
  };

  return {
    set(now: NowPlaying) {
      wanted = now;
      if (!scheduled) {
        scheduled = true;
        queueMicrotask(() => void flush());
      }
    },
  };
}

// Outside the desktop shell (the dev server in a browser) there are no media controls of ours.
const publisher = createMediaPublisher((now) => (isInShell() ? mediaControls.publish(now) : Promise.resolve(null)));
let owner: symbol | null = null;
let handlers: Partial<Record<MediaControlAction, () => void>> = {};
let stopListening: (() => void) | null = null;
// Playback moved to the external player: ours shows Stopped until the window's player plays again.
let handedOver = false;

/** The player `id` now owns the controls: its state is shown and the desktop's requests go to it. */
export function claimMediaControls(
  id: symbol,
  now: NowPlaying,
  actions: Partial<Record<MediaControlAction, () => void>>,
) {
  // Another player in the window, or this one playing again, ends the hand-over.
  if (now.state === "playing" || owner !== id) handedOver = false;
  owner = id;
  handlers = actions;
  stopListening ??= mediaControls.onAction((action) => handlers[action]?.());
  publisher.set(handedOver ? STOPPED : now);
}

/** Playback moves to the external player (mpv's own controls are the user's choice). */
export function mediaHandedOver() {
  handedOver = true;
  publisher.set(STOPPED);
}

/** The player `id` is gone: when it owned the controls, they show Stopped. */
export function releaseMediaControls(id: symbol) {
  if (owner !== id) return;
  owner = null;
  handlers = {};
  stopListening?.();
  stopListening = null;
  publisher.set(STOPPED);
}
