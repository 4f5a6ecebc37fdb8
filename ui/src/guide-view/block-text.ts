// A timeline block's texts: the title as shown and the hint under the pointer.
// Made once a programme, as a row scrolled into view again reads them again.
import { decodeDisplayText } from "../frame/decode-display-text";
import type { ViewProgramme } from "./guide-programmes";
import { clockTime } from "./guide-rules";

export interface BlockText {
  title: string;
  /** The title, then "10:00 AM - 11:00 AM" on the next line. */
  hint: string;
}

const texts = new WeakMap<ViewProgramme, BlockText>();

export function blockText(programme: ViewProgramme): BlockText {
  let text = texts.get(programme);
  if (!text) {
    const title = decodeDisplayText(programme.title);
    text = { title, hint: `${title}\n${clockTime(programme.start)} - ${clockTime(programme.end)}` };
    texts.set(programme, text);
  }
  return text;
}
