// The text measures of guide matching: the name key, the phonetic code and
// the edit distance. The core places guide channels with the same three; a
// shared table of cases (tests/fixtures/guide-text-measures.json) keeps them equal.

/** Lower case, only a-z and 0-9 kept. */
export function nameKey(text: string): string {
  return text.toLowerCase().replace(/[^a-z0-9]/g, "");
}

const SOUND: Record<string, string> = {
  a: "f",
  e: "f",
  i: "f",
  o: "f",
  u: "f",
  f: "f",
  v: "f",
  b: "b",
  p: "b",
  c: "k",
  k: "k",
  q: "k",
  d: "d",
  t: "d",
  s: "s",
  z: "s",
};

/** Letters of one sound share a code; runs of one code collapse to one. */
export function phoneticCode(text: string): string {
  let out = "";
  for (const ch of text.toLowerCase()) {
    const code = SOUND[ch] ?? ch;
    if (!out.endsWith(code)) out += code;
  }
  return out;
}

/** Levenshtein distance, unit costs, by UTF-16 units (names are compared as name keys). */
export function editDistance(a: string, b: string): number {
  if (a === b) return 0;
  if (a.length === 0) return b.length;
  if (b.length === 0) return a.length;
  let previous = Array.from({ length: b.length + 1 }, (_, j) => j);
  for (let i = 1; i <= a.length; i++) {
    const row = [i];
    for (let j = 1; j <= b.length; j++) {
      const substitution = previous[j - 1] + (a[i - 1] === b[j - 1] ? 0 : 1);
      row.push(Math.min(previous[j] + 1, row[j - 1] + 1, substitution));
    }
    previous = row;
  }
  return previous[b.length];
}
