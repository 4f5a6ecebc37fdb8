// Playlists use lines like "### SPORTS ###" as visual separators, not channels.
export function isSeparatorName(name: string): boolean {
  const trimmed = name.trim();
  return trimmed.startsWith("###") || trimmed.endsWith("###");
}
