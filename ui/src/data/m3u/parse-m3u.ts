// The interface's M3U parser. It works through the text in batches of lines
// and yields to the interface between them, so that progress can be drawn
// and input handled while a large playlist is read.
import { yieldToInterface } from "../yield-to-interface";
import type { M3UEntry, M3UParseResult, ProgressReport } from "./m3u-types";

const LINES_PER_BATCH = 2_000;
const ATTRIBUTE = /([A-Za-z0-9_-]+)\s*=\s*"([^"]*)"/g;

function decodeOption(value: string): string {
  try {
    return decodeURIComponent(value);
  } catch {
    return value; // a stray "%" is kept as written
  }
}

function isExtinf(line: string): boolean {
  if (line.length < 8 || line.charCodeAt(0) !== 35 /* # */) return false;
  const head = line.slice(0, 9).toUpperCase();
  return head.startsWith("#EXTINF:") || head === "#EXTINF :";
}

/** Reads attributes and name of an #EXTINF line into a new entry. */
export function parseExtinf(line: string, position: number): M3UEntry {
  let tvgId: string | undefined;
  let tvgName: string | undefined;
  let tvgLogo: string | undefined;
  let group: string | undefined;
  ATTRIBUTE.lastIndex = 0;
  for (let m = ATTRIBUTE.exec(line); m !== null; m = ATTRIBUTE.exec(line)) {
    switch (m[1].toLowerCase()) {
      case "tvg-id":
        tvgId ??= m[2];
        break;
      case "tvg-name":
        tvgName ??= m[2];
        break;
      case "tvg-logo":
        tvgLogo ??= m[2];
        break;
      case "group-title":
        group ??= m[2];
        break;
    }
  }
  const comma = line.lastIndexOf(",");
  const name = comma >= 0 ? line.slice(comma + 1).trim() : "";
  return {
    id: String(position),
    name: name || tvgName || `Channel ${position}`,
    tvgId,
    tvgName,
    tvgLogo,
    logo: tvgLogo,
    stream_icon: tvgLogo,
    group: group ? group : undefined,
    url: "",
  };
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
    const line = text.slice(position, end).trim();
    position = end + 1;
    lineCount++;
    if (lineCount % LINES_PER_BATCH === 0) {
      onProgress?.(`Parsed ${lineCount.toLocaleString("en-US")} lines...`);
      await yieldToInterface();
    }
    if (line === "") continue;
    if (line.charCodeAt(0) === 35 /* # */) {
      if (isExtinf(line)) current = parseExtinf(line, ++extinfCount);
      continue;
    }
    if (!current) continue;
    applyUrlLine(current, line);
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
