// Names given to a source when the user leaves the name blank.

function hostOf(address: string): string {
  try {
    return new URL(address).hostname;
  } catch {
    return "";
  }
}

export function xtreamSourceName(server: string): string {
  return hostOf(server);
}

export function m3uAddressName(address: string): string {
  try {
    const url = new URL(address);
    const segments = url.pathname.split("/").filter(Boolean);
    const last = segments.at(-1) ?? "";
    let decoded = last;
    try {
      decoded = decodeURIComponent(last);
    } catch {
      // keep the segment as written
    }
    return decoded || url.hostname;
  } catch {
    return "";
  }
}

export function m3uFileName(fileName: string | undefined): string {
  if (!fileName) return "M3U Playlist";
  return fileName.replace(/\.m3u8?$/i, "") || "M3U Playlist";
}

/** Server addresses as the user types them: scheme added when missing, no trailing slash. */
export function normalizeServer(server: string): string {
  let value = server.trim();
  if (value && !/^[a-z][a-z0-9+.-]*:\/\//i.test(value)) value = `http://${value}`;
  return value.replace(/\/+$/, "");
}
