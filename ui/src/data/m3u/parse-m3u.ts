// The interface's M3U parser. It works through the text in batches of lines
// and yields to the interface between them, so that progress can be drawn
// and input handled while a large playlist is read.
import { yieldToInterface } from "../yield-to-interface";
import type { M3UEntry, M3UParseResult, ProgressReport } from "./m3u-types";

const LINES_PER_BATCH = 2_000;

function decodeOption(value: string): string {
  try {
    return decodeURIComponent(value);
  } catch {
    return value; // a stray "%" is kept as written
  }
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
 * double-quoted value; names in any case) and the name after the last comma
 * of the #EXTINF line text[start, end) into a new entry.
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
  const comma = text.lastIndexOf(",", end - 1);
  const name = comma >= start ? text.slice(comma + 1, end).trim() : "";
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

/** Applies a URL line ("address|User-Agent=…&Referer=…") to the entry. */
export function applyUrlLine(entry: M3UEntry, line: string): void {
  const bar = line.indexOf("|");
  if (bar < 0) {
    entry.url = line;
    return;
  }
  entry.url = line.slice(0, bar).trim();
  let userAgent: string | undefined;
  let referer: string | undefined;
  for (const pair of line.slice(bar + 1).split("&")) {
    const [rawName, rawValue = ""] = pair.split("=");
    const name = rawName.trim().toLowerCase();
    if (name === "user-agent") userAgent = decodeOption(rawValue);
    else if (name === "referer") referer = decodeOption(rawValue);
  }
  if (userAgent !== undefined || referer !== undefined) {
    entry.http = {};
    if (userAgent !== undefined) entry.http.userAgent = userAgent;
    if (referer !== undefined) entry.http.referer = referer;
  }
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
      continue;
    }
    if (!current) continue;
    applyUrlLine(current, text.slice(first, last));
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
