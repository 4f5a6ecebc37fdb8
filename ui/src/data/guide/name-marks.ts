// The marks in a channel's name that tell channels of one network apart:
// numbers ("One", "2", "Channel 4"), time shifts ("+1", "plus1") and short
// words ("Nick Jr", "CBS LA"). Loose name rules may pair two names only when
// their marks agree; quality marks (HD, FHD, 4K ...), country prefixes ("UK:",
// "UK |") and letter case never count. The core places guide channels with
// the same marks; a shared table (tests/fixtures/guide-name-pairs.json) keeps
// the two equal.
import { nameKey } from "./text-measures";

export interface NameMarks {
  /** "n3" (also read off the end of a run-together word: "networkone"), "+1", "wjr". */
  marks: string[];
  /** The name key, where a short word of the other name may hide ("nickjr.uk"). */
  key: string;
}

const NUMBER_WORDS = [
  ..."zero one two three four five six seven eight nine ten".split(" "),
  ..."eleven twelve thirteen fourteen fifteen sixteen seventeen eighteen nineteen twenty".split(" "),
];

/** Words that never tell two channels apart: quality, country and "tv". */
const IGNORABLE = new Set([
  ..."hd fhd uhd sd 4k 8k hevc h264 h265 fullhd hq 720p 1080p 2160p tv".split(" "),
  ..."uk us usa ca au eu int de fr es it nl pl pt ie nz".split(" "),
]);

/** Quality marks run into a word's end ("bbconehd", "sky4k"), longest first. */
const QUALITY_ENDS = "fullhd hevc h264 h265 1080p 2160p 720p uhd fhd 4k 8k hd".split(" ");

const number = (digits: string) => digits.replace(/^0+/, "") || "0";

/** Without a leading "UK:", "UK |", "|UK|" or "USA|". */
const withoutCountryPrefix = (text: string) => text.replace(/^ *\|?[a-z]{2,3} *[:|]/, "");

function withoutQualityEnd(word: string): string {
  const end = QUALITY_ENDS.find((q) => word.length > q.length && word.endsWith(q));
  return end ? word.slice(0, word.length - end.length) : word;
}

/** The number a run-together word ends with ("networkone" → 1), or -1; "stone" is no number. */
function numberWordEnd(word: string): number {
  let found = -1;
  let longest = 0;
  NUMBER_WORDS.forEach((w, i) => {
    if (word.length >= w.length + 3 && w.length > longest && word.endsWith(w)) {
      found = i;
      longest = w.length;
    }
  });
  return found;
}

/** The numbers of a word mixing letters and digits ("bbc1", "5usa", "itvplus1"). */
function readMixed(word: string, add: (mark: string) => void): void {
  const plain = withoutQualityEnd(word);
  for (const run of plain.matchAll(/\d+/g)) {
    const shifted = plain.slice(0, run.index).endsWith("plus");
    add((shifted ? "+" : "n") + number(run[0]));
  }
}

/** The name's words (a-z and 0-9), lower case and without a country prefix, each with whether "+" comes right before it. */
function wordsOf(name: string): { word: string; afterPlus: boolean }[] {
  const text = withoutCountryPrefix(name.replace(/[A-Z]/g, (c) => c.toLowerCase()));
  return [...text.matchAll(/[a-z0-9]+/g)].map((m) => ({
    word: m[0],
    afterPlus: m.index > 0 && text[m.index - 1] === "+",
  }));
}

/**
 * The name without its quality marks, country words and "tv", as one key:
 * "UK: Network One FHD" and "Network One" are one channel in two forms.
 */
export function plainName(name: string): string {
  return wordsOf(name)
    .map(({ word, afterPlus }) => (afterPlus ? "+" : "") + word)
    .filter((word) => !IGNORABLE.has(word))
    .join(" ");
}

export function nameMarks(name: string): NameMarks {
  const marks: string[] = [];
  const add = (mark: string) => {
    if (!marks.includes(mark)) marks.push(mark);
  };
  const words = wordsOf(name);
  for (let w = 0; w < words.length; w++) {
    const { word, afterPlus } = words[w];
    if (IGNORABLE.has(word)) continue;
    const next = words[w + 1]?.word ?? "";
    if (word === "plus" && /^\d+$/.test(next)) {
      add("+" + number(next));
      w++;
    } else if (afterPlus && /^\d+$/.test(word)) {
      add("+" + number(word));
    } else if (NUMBER_WORDS.includes(word)) {
      add("n" + NUMBER_WORDS.indexOf(word));
    } else if (/^[a-z]+$/.test(word)) {
      if (word.length <= 2) add("w" + word);
      else {
        const end = numberWordEnd(withoutQualityEnd(word));
        if (end >= 0) add("n" + end);
      }
    } else {
      readMixed(word, add);
    }
  }
  return { marks, key: nameKey(name) };
}

const foundIn = (mark: string, other: NameMarks) =>
  other.marks.includes(mark) || (mark[0] === "w" && other.key.includes(mark.slice(1)));

/** Whether two names may stand for one channel as far as their marks tell. */
export function marksAgree(a: NameMarks, b: NameMarks): boolean {
  return a.marks.every((m) => foundIn(m, b)) && b.marks.every((m) => foundIn(m, a));
}
