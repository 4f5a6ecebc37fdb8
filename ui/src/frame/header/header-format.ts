// Texts of the header bar and the notification centre.
import type { Playlist } from "../../state/types";

export const PRODUCT_NAME = "KestroIPT";

export const formatClockTime = (d: Date) => d.toLocaleTimeString("en-US", { hour: "2-digit", minute: "2-digit" });
export const formatClockDate = (d: Date) =>
  d.toLocaleDateString("en-US", { month: "long", day: "numeric", year: "numeric" });

export const typeLabel = (type: Playlist["type"] | undefined) =>
  type === "xtream" ? "Xtream Codes" : type === "m3u" ? "M3U Playlist" : "Select playlist";

export const groupThousands = (n: number) => n.toLocaleString("en-US");

/** "<n> channels" when the source knows its count, else its type. */
export function sourceDetail(playlist: Playlist): string {
  return typeof playlist.channelCount === "number"
    ? `${groupThousands(playlist.channelCount)} channels`
    : typeLabel(playlist.type);
}

export function avatarLetter(username: string | undefined): string {
  return (username?.trim() || PRODUCT_NAME).charAt(0).toUpperCase();
}

/** "in 12m", "in 3h", or the short month and day. */
export function reminderCountdown(startTime: number, now: number): string {
  const minutes = Math.floor((startTime - now) / 60_000);
  if (minutes < 60) return `in ${minutes}m`;
  const hours = Math.floor(minutes / 60);
  if (hours < 24) return `in ${hours}h`;
  return new Date(startTime).toLocaleDateString("en-US", { month: "short", day: "numeric" });
}

export const formatReminderTime = (startTime: number) =>
  new Date(startTime).toLocaleTimeString("en-US", { hour: "numeric", minute: "2-digit" });
