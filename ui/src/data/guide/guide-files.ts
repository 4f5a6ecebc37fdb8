// The guide file folder: older versions kept one guide file per playlist and
// category under "epg_cache" in the application data folder. They are only deleted.
import { files } from "../../shell";
import { channelCache } from "../cache/channel-cache";

export const GUIDE_FOLDER = "epg_cache";
const TAG = "[EPG Files]";

export function guideFileName(playlistId: string, category: string): string {
  return `${playlistId}_${category.replace(/[^a-zA-Z0-9]/g, "_")}.json`;
}

/**
 * The files of one playlist. The shell lists no folders, so the names come
 * from the playlist's cached categories (how the files were named).
 */
export async function deletePlaylistGuideFiles(playlistId: string): Promise<void> {
  try {
    const channels = (await channelCache.loadChannels(playlistId)) ?? [];
    const categories = new Set(channels.map((c) => String(c.category_name ?? c.group ?? "")).filter(Boolean));
    for (const category of categories) {
      const path = `${GUIDE_FOLDER}/${guideFileName(playlistId, category)}`;
      if (await files.exists(path)) await files.remove(path);
    }
  } catch (error) {
    console.error(`${TAG} Failed to delete the files of playlist ${playlistId}:`, error);
  }
}

export async function deleteAllGuideFiles(): Promise<void> {
  try {
    if (await files.exists(GUIDE_FOLDER)) await files.remove(GUIDE_FOLDER);
  } catch (error) {
    console.error(`${TAG} Failed to delete the guide files:`, error);
  }
}
