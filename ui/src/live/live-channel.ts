// An entry of the Live TV channel list.
export interface LiveChannel {
  id: string;
  name: string;
  logo?: string;
  group: string;
  category_name?: string;
  category_id?: string;
  streamId?: string | number;
  epgId?: string;
  epg_channel_id?: string;
  url?: string;
  num?: number | string;
  /** Xtream: days of programmes the panel keeps for catch-up (absent: none). */
  archiveDays?: number;
  http?: { userAgent?: string; referer?: string };
}

const KEY_FIELDS = ["epg_channel_id", "epgId", "name", "streamId", "stream_id", "id"] as const;

/** The key every guide lookup of a channel uses. */
export function channelKeyOf(channel: Record<string, unknown>): string {
  for (const field of KEY_FIELDS) {
    const value = channel[field];
    if (value !== undefined && value !== null && String(value) !== "") return String(value);
  }
  return "";
}
