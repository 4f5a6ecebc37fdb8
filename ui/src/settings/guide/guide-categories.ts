// The category names offered for automatic guide loading: from the source's
// cached channels when they carry category names, else from the panel.
import { channelCache } from "../../data/cache/channel-cache";
import { xtreamClientOf } from "../../data/xtream/xtream-api";
import type { ChannelRecord, Playlist } from "../../state/types";

const nameOf = (c: Record<string, unknown>) => String(c.category_name || c.group || "Uncategorized");

export function distinctCategoryNames(channels: readonly Record<string, unknown>[]): string[] {
  return [...new Set(channels.map(nameOf))];
}

export async function offeredCategoryNames(playlist: Playlist): Promise<string[]> {
  const cached: ChannelRecord[] = (await channelCache.loadChannels(playlist.id)) ?? [];
  if (cached.some((c) => c.category_name)) return distinctCategoryNames(cached);
  const client = xtreamClientOf(playlist);
  if (!client) return [];
  const categories = await client.getLiveCategories();
  const names = new Map(
    categories.map((c) => [String(c.category_id), String(c.category_name || `Category ${c.category_id}`)]),
  );
  const streams = await client.getLiveStreams();
  return distinctCategoryNames(
    streams.map((s) => ({ category_name: names.get(String(s.category_id)) ?? "Uncategorized" })),
  );
}
