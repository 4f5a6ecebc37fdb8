// Loading the categories and channels the Live TV view shows, from the view
// cache, the channel cache or the source itself.
import type { ChannelRecord, Playlist } from "../state/types";
import { isChannelHidden } from "../frame/content-visibility";
import { filterCategories, visibilityOf, type CategoryFilterRules, type LiveCategory } from "./category-filter";
import type { LiveChannel } from "./live-channel";
import { liveViewCache, resetLiveViewCache } from "./live-view-cache";
import { m3uCategories, m3uChannels, type M3UChannelSource } from "./m3u-channels";
import { categoriesFromChannels, streamsOfCategory, xtreamCategories, xtreamStreamToChannel } from "./xtream-channels";

type Raw = Record<string, unknown>;

export interface XtreamLiveLists {
  getLiveCategories(): Promise<Raw[]>;
  getLiveStreams(categoryId?: string): Promise<Raw[]>;
}

export interface LiveContentDeps {
  loadCachedChannels(playlistId: string): Promise<ChannelRecord[]>;
  /** The live lists of the source's own account. */
  xtreamOf(playlist: Playlist): XtreamLiveLists;
  /** The source's local copy, read by the core (fails when there is none). */
  readM3USource(playlistId: string): Promise<{ channels: M3UChannelSource[]; groups: string[] }>;
  loadM3UPlaylist(playlistId: string, address: string): Promise<{ channels: M3UChannelSource[]; groups: string[] }>;
}

export interface StoreChannels {
  channels: ChannelRecord[];
  setChannels(list: ChannelRecord[]): void;
}

export interface ContentRules extends CategoryFilterRules {
  hiddenChannels: readonly string[];
}

const NO_RULES = { hiddenCategories: [], hiddenChannels: [], lockedCategories: [], parentalLocked: false };

export const M3U_MESSAGES = {
  missingUrl: "M3U playlist URL is missing",
  noChannels: "No channels found in M3U playlist",
} as const;

/** Cached channels of the source the view cache belongs to (read once per source and run). */
let cachedRead: { playlistId: string; channels: Promise<ChannelRecord[]> } | null = null;

function cachedChannels(playlistId: string, deps: LiveContentDeps): Promise<ChannelRecord[]> {
  if (cachedRead?.playlistId !== playlistId) {
    const channels = deps.loadCachedChannels(playlistId).catch((error) => {
      console.error("[LiveTV] Failed to read cached channels:", error);
      return [] as ChannelRecord[];
    });
    cachedRead = { playlistId, channels };
  }
  return cachedRead.channels;
}

export function forgetCachedChannels(): void {
  cachedRead = null;
}

const isHidden = (rules: ContentRules, channel: LiveChannel) =>
  isChannelHidden(visibilityOf(rules), channel.id, channel.category_id ?? channel.group, channel.category_name);

/** Xtream categories in provider order (before filtering). */
export async function loadXtreamCategories(
  playlist: Playlist,
  deps: LiveContentDeps,
  store: StoreChannels,
): Promise<LiveCategory[]> {
  if (liveViewCache.playlistId === playlist.id && liveViewCache.allCategories.length > 0) {
    return liveViewCache.allCategories;
  }
  if (liveViewCache.playlistId !== playlist.id) {
    forgetCachedChannels();
    const cached = await cachedChannels(playlist.id, deps);
    if (cached.length > 0) {
      if (store.channels.length === 0) store.setChannels(cached);
      const source = store.channels.length > 0 ? store.channels : cached;
      const categories = categoriesFromChannels(source as Raw[]);
      resetLiveViewCache(playlist.id, categories);
      return categories;
    }
  }
  resetLiveViewCache(playlist.id);
  const categories = xtreamCategories(await deps.xtreamOf(playlist).getLiveCategories());
  liveViewCache.allCategories = categories;
  return categories;
}

/** The channels of one Xtream category; throws when the provider fails. */
export async function loadXtreamChannels(
  playlist: Playlist,
  categoryId: string,
  deps: LiveContentDeps,
  rules: ContentRules,
): Promise<{ channels: LiveChannel[]; fromProvider: boolean }> {
  const kept = liveViewCache.playlistId === playlist.id ? liveViewCache.channels.get(categoryId) : undefined;
  if (kept) return { channels: kept, fromProvider: false };

  const cached = (await cachedChannels(playlist.id, deps)) as Raw[];
  const inCategory = cached
    .filter((c) => String(c.category_id ?? "") === categoryId)
    .map((c) => xtreamStreamToChannel(c))
    .filter((c) => !isHidden(rules, c));
  if (inCategory.length > 0) {
    liveViewCache.channels.set(categoryId, inCategory);
    return { channels: inCategory, fromProvider: false };
  }

  const name = liveViewCache.allCategories.find((c) => c.id === categoryId)?.name ?? "";
  const streams = streamsOfCategory(await deps.xtreamOf(playlist).getLiveStreams(categoryId), categoryId);
  const channels = streams.map((s) => xtreamStreamToChannel(s, name)).filter((c) => !isHidden(rules, c));
  liveViewCache.channels.set(categoryId, channels);
  return { channels, fromProvider: true };
}

export interface M3UContent {
  categories: LiveCategory[];
  /** What the view lists: the visibility rule applied. */
  channels: LiveChannel[];
  /** Every channel, for the store: other views and the content manager apply the rule themselves. */
  all: LiveChannel[];
}

/** An M3U source's groups and channels, from its local copy or its address. */
export async function loadM3UContent(
  playlist: Playlist,
  deps: LiveContentDeps,
  rules: ContentRules,
): Promise<M3UContent> {
  let parsed: { channels: M3UChannelSource[]; groups: string[] } | null = null;
  try {
    parsed = await deps.readM3USource(playlist.id);
  } catch (error) {
    console.warn("[LiveTV] Local playlist copy unreadable:", String(error));
  }
  if (!parsed) {
    if (!playlist.url) throw new Error(M3U_MESSAGES.missingUrl);
    console.log("Cache miss, downloading from URL:", playlist.url.replace(/(password=)[^&]*/i, "$1***"));
    parsed = await deps.loadM3UPlaylist(playlist.id, playlist.url);
  }
  if (parsed.channels.length === 0) throw new Error(M3U_MESSAGES.noChannels);
  const groups = filterCategories(m3uCategories(parsed.groups).slice(1), rules);
  const categories = [m3uCategories([])[0], ...groups];
  resetLiveViewCache(playlist.id, categories);
  liveViewCache.categories = categories;
  const all = m3uChannels(parsed.channels, NO_RULES);
  return { categories, channels: m3uChannels(parsed.channels, rules), all };
}

export function toChannelRecords(channels: readonly LiveChannel[]): ChannelRecord[] {
  return channels.map((c) => ({ ...c, stream_id: c.streamId ?? c.id }) as ChannelRecord);
}
