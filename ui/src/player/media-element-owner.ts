// One playback session at a time per media element. A new session takes the
// element only once the previous one has let go of it (engine detached,
// element emptied), and anyone else who wants the element stopped asks its
// session to let go instead of emptying it under a running engine: an
// engine whose MediaSource is closed from outside fails its next append and
// the session would take that for a broken stream.

export interface ElementHolder {
  /** Stops everything the holder runs on the element; called at most once. */
  release(): void;
}

interface Slot {
  holder: ElementHolder | null;
  generation: number;
  /** Settles once the last holder's teardown has reached the element. */
  released: Promise<void>;
}

const slots = new WeakMap<HTMLMediaElement, Slot>();

/** How long a released element may take to report that it is empty. */
export const RELEASE_SETTLE_MS = 50;

function slotOf(element: HTMLMediaElement): Slot {
  let slot = slots.get(element);
  if (!slot) {
    slot = { holder: null, generation: 0, released: Promise.resolve() };
    slots.set(element, slot);
  }
  return slot;
}

/**
 * Makes holder the element's holder: the previous holder is released first.
 * Resolves with the holder's generation once the previous teardown has
 * settled; `isCurrent` tells a callback whether its holder still owns the element.
 */
export async function takeElement(element: HTMLMediaElement, holder: ElementHolder): Promise<number> {
  const slot = slotOf(element);
  const previous = slot.holder;
  slot.holder = holder;
  const generation = ++slot.generation;
  if (previous && previous !== holder) previous.release();
  await slot.released;
  return generation;
}

export function isCurrent(element: HTMLMediaElement, generation: number): boolean {
  return slots.get(element)?.generation === generation;
}

/**
 * The holder let go. When the element had a source, the next holder waits
 * until the element has reported itself empty (its old MediaSource closed).
 */
export function elementReleased(element: HTMLMediaElement, holder: ElementHolder, hadSource: boolean): void {
  const slot = slotOf(element);
  if (slot.holder === holder) slot.holder = null;
  slot.released = hadSource ? emptiedOrSoon(element) : Promise.resolve();
}

function emptiedOrSoon(element: HTMLMediaElement): Promise<void> {
  return new Promise((resolve) => {
    const done = () => {
      clearTimeout(timer);
      element.removeEventListener("emptied", done);
      resolve();
    };
    const timer = setTimeout(done, RELEASE_SETTLE_MS);
    element.addEventListener("emptied", done);
  });
}

/**
 * Empties the element so that the web view drops its connection; true when
 * it had a source (an "emptied" event follows then).
 */
export function resetMediaElement(element: HTMLMediaElement): boolean {
  const hadSource = element.networkState !== HTMLMediaElement.NETWORK_EMPTY;
  element.pause();
  element.removeAttribute("src");
  element.load();
  return hadSource;
}

/** Stops whatever plays in the element (views stopping every player of the page). */
export function stopMediaElement(element: HTMLMediaElement): void {
  const slot = slots.get(element);
  const holder = slot?.holder;
  if (holder) {
    slot.holder = null;
    slot.generation += 1;
    holder.release();
  } else {
    resetMediaElement(element);
  }
}

/**
 * Stops every media element of the page; true when there were any. Each
 * element's session stops its own engines first, so none of them sees its
 * source vanish.
 */
export function stopAllMedia(root: ParentNode = document): boolean {
  const elements = Array.from(root.querySelectorAll<HTMLMediaElement>("video, audio"));
  for (const element of elements) {
    try {
      stopMediaElement(element);
    } catch {
      // An element that cannot be reset is left to its owner.
    }
  }
  return elements.length > 0;
}
