// The interface's M3U parser. It works through the text in batches of lines
// and yields to the interface between them, so that progress can be drawn
// and input handled while a large playlist is read.
import { yieldToInterface } from "../../lib/yield-to-interface";
import type { M3UEntry, M3UParseResult, ProgressReport } from "./m3u-types";

const LINES_PER_BATCH = 2_000;

function decodeOption(value: string): string {
  try {
    return decodeURIComponent(value);
  } catch {
    return value; // a stray "%" is kept as written
  }
}

type HttpOptions = { userAgent?: string; referer?: string };

/** A header value must not be able to start another header line. */
const CONTROL = /[\u0000-\u0008\u000a-\u001f\u007f]/;

/** Which header an option name stands for ("user-agent", "referer" or "referrer", any case). */
function headerOption(name: string): keyof HttpOptions | null {
  const lower = name.trim().toLowerCase();
  if (lower === "user-agent") return "userAgent";
  return lower === "referer" || lower === "referrer" ? "referer" : null;
}

function setOption(options: HttpOptions, which: keyof HttpOptions | null, raw: string): void {
  const value = raw.trim();
  if (which && value && !CONTROL.test(value)) options[which] = value;
}

const isBlank = (c: number) => c === 32 || c === 9 || c === 13 || c === 11 || c === 12 || c === 0xa0 || c === 0xfeff;
const isNameChar = (c: number) =>
  (c >= 97 && c <= 122) || (c >= 65 && c <= 90) || (c >= 48 && c <= 57) || c === 45 || c === 95;

/** Whether text[from, to) is `lower` in any letter case (`lower` holds letters and "-" only). */
function sameName(text: string, from: number, to: number, lower: string): boolean {
  if (to - from !== lower.length) return false;
  for (let i = 0; i < lower.length; i++) {
    if ((text.charCodeAt(from + i) | 32) !== lower.charCodeAt(i)) return false;
  }
  return true;
}

/** "#EXTVLCOPT:" in any letter case at `at`. */
function isVlcOptionAt(text: string, at: number, end: number): boolean {
  return end - at > 11 && sameName(text, at + 1, at + 10, "extvlcopt") && text.charCodeAt(at + 10) === 58; /* : */
}

/** Reads "#EXTVLCOPT:http-user-agent=…" / "http-referrer=…" (or "http-referer") into `options`. */
function readVlcOption(line: string, options: HttpOptions): void {
  const eq = line.indexOf("=");
  if (eq < 0) return;
  const name = line.slice(11, eq).trim();
  if (name.slice(0, 5).toLowerCase() !== "http-") return;
  setOption(options, headerOption(name.slice(5)), line.slice(eq + 1));
}

/**
 * Where the name begins: the first comma outside double quotes in
 * text[start, end), so commas in attribute values and in the title itself
 * stay whole. With a quote that never closes, the last comma. -1: none.
 */
function nameComma(text: string, start: number, end: number): number {
  let at = start;
  let comma = text.indexOf(",", at);
  let quote = text.indexOf('"', at);
  for (;;) {
    if (comma < 0 || comma >= end) return -1;
    if (quote < 0 || quote > comma) return comma;
    const close = text.indexOf('"', quote + 1);
    if (close < 0 || close >= end) {
      const last = text.lastIndexOf(",", end - 1);
      return last >= start ? last : -1;
    }
    at = close + 1;
    if (comma < at) comma = text.indexOf(",", at);
    quote = text.indexOf('"', at);
  }
}

/** "#EXTINF:" or "#EXTINF :" in any letter case at `at`. */
function isExtinfAt(text: string, at: number, end: number): boolean {
  if (end - at < 8 || !sameName(text, at + 1, at + 7, "extinf")) return false;
  const next = text.charCodeAt(at + 7);
  return next === 58 /* : */ || (next === 32 && text.charCodeAt(at + 8) === 58);
}

/** Which attribute text[from, to) names: 0 tvg-id, 1 tvg-name, 2 tvg-logo, 3 group-title, -1 another. */
function attributeIndex(text: string, from: number, to: number): number {
  switch (to - from) {
    case 6:
      return sameName(text, from, to, "tvg-id") ? 0 : -1;
    case 8:
      if (sameName(text, from, to, "tvg-name")) return 1;
      return sameName(text, from, to, "tvg-logo") ? 2 : -1;
    case 11:
      return sameName(text, from, to, "group-title") ? 3 : -1;
    default:
      return -1;
  }
}

/**
 * Reads the attributes (name, optional blanks, "=", optional blanks, a
 * double-quoted value; names in any case) and the name after the first
 * comma outside quotes of the #EXTINF line text[start, end) into a new entry.
 */
function readExtinf(text: string, start: number, end: number, position: number): M3UEntry {
  // The first value of each attribute counts.
  let tvgId: string | undefined;
  let tvgName: string | undefined;
  let logo: string | undefined;
  let group: string | undefined;
  let at = text.indexOf("=", start);
  while (at >= 0 && at < end) {
    let nameEnd = at;
    while (nameEnd > start && isBlank(text.charCodeAt(nameEnd - 1))) nameEnd--;
    let nameStart = nameEnd;
    while (nameStart > start && isNameChar(text.charCodeAt(nameStart - 1))) nameStart--;
    let quote = at + 1;
    while (quote < end && isBlank(text.charCodeAt(quote))) quote++;
    if (nameStart < nameEnd && quote < end && text.charCodeAt(quote) === 34 /* " */) {
      const close = text.indexOf('"', quote + 1);
      if (close < 0 || close >= end) break;
      switch (attributeIndex(text, nameStart, nameEnd)) {
        case 0:
          if (tvgId === undefined) tvgId = text.slice(quote + 1, close);
          break;
        case 1:
          if (tvgName === undefined) tvgName = text.slice(quote + 1, close);
          break;
        case 2:
          if (logo === undefined) logo = text.slice(quote + 1, close);
          break;
        case 3:
          if (group === undefined) group = text.slice(quote + 1, close);
          break;
      }
      at = text.indexOf("=", close + 1);
    } else {
      at = text.indexOf("=", at + 1);
    }
  }
  const comma = nameComma(text, start, end);
  const name = comma >= 0 ? text.slice(comma + 1, end).trim() : "";
  return {
    id: String(position),
    name: name || tvgName || `Channel ${position}`,
    tvgId,
    tvgName,
    tvgLogo: logo,
    logo,
    stream_icon: logo,
    group: group ? group : undefined,
    url: "",
  };
}

/** Reads an #EXTINF line into a new entry. */
export function parseExtinf(line: string, position: number): M3UEntry {
  return readExtinf(line, 0, line.length, position);
}

/**
 * Applies a URL line ("address|User-Agent=…&Referer=…") to the entry, with
 * the header options of the lines before it; options after the address win.
 */
export function applyUrlLine(entry: M3UEntry, line: string, gathered?: HttpOptions | null): void {
  let options = gathered ?? null;
  const bar = line.indexOf("|");
  if (bar < 0) {
    entry.url = line;
  } else {
    entry.url = line.slice(0, bar).trim();
    options = { ...gathered };
    for (const pair of line.slice(bar + 1).split("&")) {
      const [rawName, rawValue = ""] = pair.split("=");
      setOption(options, headerOption(rawName), decodeOption(rawValue));
    }
  }
  if (options && (options.userAgent !== undefined || options.referer !== undefined)) entry.http = options;
}

function validate(text: string): void {
  if (!text) throw new Error("File is empty or could not be read");
  const start = text.search(/\S/);
  if (start < 0 || text.slice(start, start + 7).toUpperCase() !== "#EXTM3U") {
    throw new Error("Invalid M3U file format - missing #EXTM3U header");
  }
}

export async function parseM3U(text: string, onProgress?: ProgressReport): Promise<M3UParseResult> {
  validate(text);
  onProgress?.("Preparing parser...");
  await yieldToInterface();

  const channels: M3UEntry[] = [];
  const groups: string[] = [];
  const seenGroups = new Set<string>();
  let current: M3UEntry | null = null;
  // Header options gathered since the last address line go with the next one.
  let gathered: HttpOptions | null = null;
  let extinfCount = 0;
  let lineCount = 0;
  let position = 0;
  const length = text.length;

  while (position <= length) {
    let end = text.indexOf("\n", position);
    if (end < 0) end = length;
    let first = position;
    let last = end;
    position = end + 1;
    while (first < last && isBlank(text.charCodeAt(first))) first++;
    while (last > first && isBlank(text.charCodeAt(last - 1))) last--;
    lineCount++;
    if (lineCount % LINES_PER_BATCH === 0) {
      onProgress?.(`Parsed ${lineCount.toLocaleString("en-US")} lines...`);
      await yieldToInterface();
    }
    if (first === last) continue;
    if (text.charCodeAt(first) === 35 /* # */) {
      if (isExtinfAt(text, first, last)) current = readExtinf(text, first, last, ++extinfCount);
      else if (isVlcOptionAt(text, first, last)) readVlcOption(text.slice(first, last), (gathered ??= {}));
      continue;
    }
    const options = gathered;
    gathered = null;
    if (!current) continue;
    applyUrlLine(current, text.slice(first, last), options);
    if (current.url) {
      channels.push(current);
      if (current.group && !seenGroups.has(current.group)) {
        seenGroups.add(current.group);
        groups.push(current.group);
      }
    }
    current = null;
  }

  onProgress?.(`Found ${channels.length} Channels`);
  return { channels, groups };
}
