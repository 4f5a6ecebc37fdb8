// The check a picked playlist file passes before the core reads it: it holds
// text and starts with the #EXTM3U header (any letter case).

export function checkPlaylistText(text: string): void {
  if (!text) throw new Error("File is empty or could not be read");
  const start = text.search(/\S/);
  if (start < 0 || text.slice(start, start + 7).toUpperCase() !== "#EXTM3U") {
    throw new Error("Invalid M3U file format - missing #EXTM3U header");
  }
}
