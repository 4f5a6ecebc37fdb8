// Xtream categories and streams as Live TV entries.
import type { LiveCategory } from "./category-filter";
import type { LiveChannel } from "./live-channel";
import { text } from "../lib/text";
import { archiveDays } from "../data/xtream/timeshift";

/** The archive field, only on channels that have one (records stay as they were otherwise). */
export function archiveOf(record: Raw): { archiveDays?: number } {
  const days = archiveDays(record) || Number(record.archiveDays);
  return Number.isFinite(days) && days > 0 ? { archiveDays: days } : {};
}

type Raw = Record<string, unknown>;

export function xtreamCategories(raw: readonly Raw[]): LiveCategory[] {
  return raw.map((c) => ({ id: text(c.category_id), name: text(c.category_name) }));
}

export function xtreamStreamToChannel(stream: Raw, categoryName?: string): LiveChannel {
  const group = categoryName ?? text(stream.category_name ?? stream.group);
  return {
    id: text(stream.stream_id ?? stream.id),
    name: text(stream.name),
    logo: text(stream.stream_icon ?? stream.logo) || undefined,
    group,
    category_name: group,
    category_id: text(stream.category_id),
    streamId: stream.stream_id as string | number,
    epgId: text(stream.epg_channel_id ?? stream.epgId) || undefined,
    ...(stream.num !== undefined ? { num: stream.num as number } : {}),
    ...archiveOf(stream),
  };
}

/**
 * The streams of one category from a provider answer. Some panels ignore the
 * category filter or leave the field out: an answer naming no other category
 * is then taken whole.
 */
export function streamsOfCategory(streams: readonly Raw[], categoryId: string): Raw[] {
  const matching = streams.filter((s) => text(s.category_id) === categoryId);
  if (matching.length > 0 || streams.length === 0) return matching;
  const namesOther = streams.some(
    (s) => s.category_id !== undefined && s.category_id !== null && text(s.category_id) !== categoryId,
  );
  return namesOther ? [] : streams.slice();
}

/** Categories in order of first appearance among cached channels. */
export function categoriesFromChannels(channels: readonly Raw[]): LiveCategory[] {
  const seenIds = new Set<string>();
  const seenNames = new Set<string>();
  const categories: LiveCategory[] = [];
  for (const channel of channels) {
    if (channel.category_id === undefined || channel.category_id === null || channel.category_id === "") continue;
    const id = text(channel.category_id);
    const name = text(channel.category_name) || text(channel.group) || "Uncategorized";
    if (seenIds.has(id) || seenNames.has(name)) continue;
    seenIds.add(id);
    seenNames.add(name);
    categories.push({ id, name });
  }
  return categories;
}
