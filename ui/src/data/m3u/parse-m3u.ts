// The interface's M3U parser. It works through the text in batches of lines
// and yields to the interface between them, so that progress can be drawn
// and input handled while a large playlist is read.
import { yieldToInterface } from "../../lib/yield-to-interface";
import type { HttpOptions, M3UEntry, M3UParseResult, ProgressReport } from "./m3u-types";

const LINES_PER_BATCH = 2_000;

function decodeOption(value: string): string {
  try {
    return decodeURIComponent(value);
  } catch {
    return value; // a stray "%" is kept as written
  }
}

type HeaderField = "userAgent" | "referer";

/** A header value must not be able to start another header line. */
const CONTROL = /[\u0000-\u0008\u000a-\u001f\u007f]/;

/** Which header an option name stands for ("user-agent", "referer" or "referrer", any case). */
function headerOption(name: string): HeaderField | null {
  const lower = name.trim().toLowerCase();
  if (lower === "user-agent") return "userAgent";
  return lower === "referer" || lower === "referrer" ? "referer" : null;
}

function setOption(options: HttpOptions, which: HeaderField | null, raw: string): void {
  const value = raw.trim();
  if (which && value && !CONTROL.test(value)) options[which] = value;
}

/** A double-quoted option value ("Dalvik/2.1.0") without its quotes. */
function unquoted(raw: string): string {
  const value = raw.trim();
  return value.length >= 2 && value.startsWith('"') && value.endsWith('"') ? value.slice(1, -1) : value;
}

const ONE_WORD_HEADERS = new Set(["accept", "authorization", "cookie", "origin", "referer", "referrer"]);

/**
 * Whether a name after "|" reads as a request header's: letters, digits and
 * single hyphens, starting with a letter, written as headers are (a hyphen
 * or a capital first letter) or a one-word header players take in lower
 * case. "b" in "http://h/live?a=1|b=2" does not, so that line is all address.
 */
export function isHeaderOptionName(name: string): boolean {
  if (!/^[A-Za-z][A-Za-z0-9]*(-[A-Za-z0-9]+)*$/.test(name)) return false;
  return name.includes("-") || /^[A-Z]/.test(name) || ONE_WORD_HEADERS.has(name);
}

/**
 * The headers of "Name=value&Name=value" after an address's "|", or null
 * unless every pair reads as a header. A value runs to the next "&" and is
 * percent-decoded; an empty one, or one with a control character, is left out.
 */
function addressOptions(text: string): HttpOptions | null {
  const pairs = text.split("&").filter((pair) => pair.trim());
  const named = pairs.map((pair) => {
    const eq = pair.indexOf("=");
    return eq < 0 ? null : ([pair.slice(0, eq).trim(), pair.slice(eq + 1)] as const);
  });
  if (named.length === 0 || named.some((pair) => !pair || !isHeaderOptionName(pair[0]))) return null;
  const options: HttpOptions = {};
  for (const pair of named) {
    const [name, raw] = pair!;
    const which = headerOption(name);
    if (which) {
      setOption(options, which, decodeOption(raw));
      continue;
    }
    const value = decodeOption(raw).trim();
    if (value && !CONTROL.test(value)) options.headers = { ...options.headers, [name]: value };
  }
  return options;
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
  setOption(options, headerOption(name.slice(5)), unquoted(line.slice(eq + 1)));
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

/** "#EXTGRP:" in any letter case at `at`. */
function isGroupLineAt(text: string, at: number, end: number): boolean {
  return end - at > 8 && sameName(text, at + 1, at + 7, "extgrp") && text.charCodeAt(at + 7) === 58; /* : */
}

const ATTRIBUTES = [
  "tvg-id",
  "tvg-name",
  "tvg-logo",
  "group-title",
  "user-agent",
  "catchup-days",
  "tvg-rec",
  "timeshift",
];
const enum Attribute {
  TvgId,
  TvgName,
  TvgLogo,
  GroupTitle,
  UserAgent,
  CatchupDays,
  TvgRec,
  Timeshift,
}

/** Which of ATTRIBUTES text[from, to) names, in any letter case; -1 another. */
function attributeIndex(text: string, from: number, to: number): number {
  for (let i = 0; i < ATTRIBUTES.length; i++) {
    if (sameName(text, from, to, ATTRIBUTES[i])) return i;
  }
  return -1;
}

/** Days of catch-up written as a whole number; undefined otherwise (or 0). */
function catchupDays(value: string | undefined): number | undefined {
  const text = value?.trim() ?? "";
  if (!/^\d+$/.test(text)) return undefined;
  const days = Math.min(Number(text), 0xffff);
  return days > 0 ? days : undefined;
}

/**
 * Reads the attributes (name, optional blanks, "=", optional blanks, a
 * double-quoted value; names in any case) and the name after the first
 * comma outside quotes of the #EXTINF line text[start, end) into a new entry.
 */
function readExtinf(text: string, start: number, end: number, position: number): M3UEntry {
  // The first value of each attribute counts.
  const values: (string | undefined)[] = [];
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
      const which = attributeIndex(text, nameStart, nameEnd);
      if (which >= 0 && values[which] === undefined) values[which] = text.slice(quote + 1, close);
      at = text.indexOf("=", close + 1);
    } else {
      at = text.indexOf("=", at + 1);
    }
  }
  const comma = nameComma(text, start, end);
  const name = comma >= 0 ? text.slice(comma + 1, end).trim() : "";
  const tvgName = values[Attribute.TvgName];
  const logo = values[Attribute.TvgLogo];
  const group = values[Attribute.GroupTitle];
  const entry: M3UEntry = {
    id: String(position),
    name: name || tvgName || `Channel ${position}`,
    tvgId: values[Attribute.TvgId],
    tvgName,
    tvgLogo: logo,
    logo,
    stream_icon: logo,
    group: group ? group : undefined,
    url: "",
  };
  const days =
    catchupDays(values[Attribute.CatchupDays]) ??
    catchupDays(values[Attribute.TvgRec]) ??
    catchupDays(values[Attribute.Timeshift]);
  if (days !== undefined) entry.catchupDays = days;
  const agent: HttpOptions = {};
  setOption(agent, "userAgent", values[Attribute.UserAgent] ?? "");
  if (agent.userAgent) entry.http = agent;
  return entry;
}

/** Reads an #EXTINF line into a new entry. */
export function parseExtinf(line: string, position: number): M3UEntry {
  return readExtinf(line, 0, line.length, position);
}

/**
 * Applies a URL line ("address|User-Agent=…&Referer=…&X-Other=…") to the
 * entry: the header options of the lines before it win over its user-agent
 * attribute, and options after the address win over both. A "|" not
 * followed by headers is part of the address.
 */
export function applyUrlLine(entry: M3UEntry, line: string, gathered?: HttpOptions | null): void {
  let options: HttpOptions = { ...entry.http, ...gathered };
  entry.url = line;
  const bar = line.indexOf("|");
  const after = bar < 0 ? null : addressOptions(line.slice(bar + 1));
  if (after) {
    entry.url = line.slice(0, bar).trim();
    options = { ...options, ...after };
  }
  if (options.userAgent !== undefined || options.referer !== undefined || options.headers !== undefined) {
    entry.http = options;
  } else {
    delete entry.http;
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
  // Header options gathered since the last address line go with the next one.
  let gathered: HttpOptions | null = null;
  // An #EXTGRP: line after the current entry: its group when it has no group-title.
  let groupLine: string | undefined;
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
      if (isExtinfAt(text, first, last)) {
        current = readExtinf(text, first, last, ++extinfCount);
        groupLine = undefined;
      } else if (isVlcOptionAt(text, first, last)) readVlcOption(text.slice(first, last), (gathered ??= {}));
      else if (current && isGroupLineAt(text, first, last)) groupLine = text.slice(first + 8, last).trim() || groupLine;
      continue;
    }
    const options = gathered;
    gathered = null;
    if (!current) continue;
    applyUrlLine(current, text.slice(first, last), options);
    if (!current.group && groupLine) current.group = groupLine;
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
