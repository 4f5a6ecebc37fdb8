// What kind of stream an address points at, judged from the address alone.
export type StreamKind = "hls" | "ts" | "mp4" | "webm" | "mkv" | "avi" | "unknown";

export interface StreamClass {
  kind: StreamKind;
  /** A file on disk served by the shell; never relayed, never given to an engine. */
  isLocalFile: boolean;
}

const LOCAL_FILE_PREFIXES = ["asset://", "http://asset.localhost", "https://asset.localhost"];
const FILE_ENDINGS: [string, StreamKind][] = [
  [".mkv", "mkv"],
  [".mp4", "mp4"],
  [".webm", "webm"],
  [".avi", "avi"],
];

export function isLocalFileAddress(address: string): boolean {
  const low = address.toLowerCase();
  return LOCAL_FILE_PREFIXES.some((prefix) => low.startsWith(prefix));
}

function pathOf(low: string): string {
  try {
    return new URL(low).pathname;
  } catch {
    const query = low.indexOf("?");
    return query < 0 ? low : low.slice(0, query);
  }
}

export function classifyStream(address: string): StreamClass {
  const low = address.toLowerCase();
  if (isLocalFileAddress(address)) {
    const ending = [...FILE_ENDINGS, [".ts", "ts"] as [string, StreamKind]].find(([end]) => low.endsWith(end));
    return { kind: ending ? ending[1] : "mp4", isLocalFile: true };
  }
  const path = pathOf(low);
  let kind: StreamKind = "unknown";
  if (low.includes("m3u8")) kind = "hls";
  else {
    const ending = FILE_ENDINGS.find(([end]) => path.endsWith(end));
    if (ending) kind = ending[1];
    else if (path.endsWith(".ts") || low.includes("/live/")) kind = "ts";
    else if (low.includes("/movie/") || low.includes("/series/")) kind = "mp4";
  }
  return { kind, isLocalFile: false };
}
