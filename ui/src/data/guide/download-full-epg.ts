// The full guide download of a playlist. The interface gathers the playlist's
// channels (the channel cache, or the panel's visible live categories one by
// one), hands them to the core, which fetches, reads, places and stores the
// guide, and turns the core's progress into the download's progress records.
import { GUIDE_CACHE_PASSPHRASE } from "../../config/build-settings";
import { guideDownload, type GuideChannelArg, type GuideDownloadAnswer } from "../../shell";
import type { ChannelRecord } from "../../state/types";
import { channelCache } from "../cache/channel-cache";
import { errorText } from "../time-limit";
import { withPanelText } from "../xtream/panel-text";
import { xtreamClient, type XtreamClient } from "../xtream/xtream-api";
import type { XtreamCredentials } from "../xtream/xtream-urls";
import { xmltvUrl } from "../xtream/xtream-urls";
import { GUIDE_DB, guideStore } from "./guide-store";
import { normalizeChannelId } from "./programmes";

export type DownloadPhase = "epg" | "channels" | "complete" | "error";

export interface DownloadError {
  category: string;
  channel: string;
  error: string;
}

export interface DownloadProgress {
  phase: DownloadPhase;
  currentCategory: string;
  categoryIndex: number;
  totalCategories: number;
  channelIndex: number;
  totalChannels: number;
  successCount: number;
  errorCount: number;
  currentChannelName: string;
  /** 0-100 over the whole download, never going back (0 once it failed). */
  percentage: number;
  message: string;
  errors: DownloadError[];
  /** While the core streams a guide: its bytes so far, and the size its server announced (0: none). */
  bytesReceived: number;
  bytesTotal: number;
}

export interface DownloadRequest {
  playlistId: string;
  server?: string;
  username?: string;
  password?: string;
  epgUrl?: string;
  additionalEpgUrls?: string[];
  hiddenCategories?: string[];
  clearOldData?: boolean;
  /** Channel key → guide channel id the user chose; handed to the core as the channel's guide id. */
  guideMappings?: Readonly<Record<string, string>>;
  onProgress?: (progress: DownloadProgress) => void;
  signal?: AbortSignal;
}

export interface DownloadResult {
  success: boolean;
  totalChannels: number;
  successCount: number;
  errorCount: number;
  categoriesProcessed: number;
  errors: DownloadError[];
  duration: number;
  /** Playlist channels that got no guide (the start of manual mapping). */
  channelsWithoutGuide: string[];
}

export const CANCELLED = "Download cancelled by user";
export const NO_CACHED_CHANNELS = "No cached channels for this playlist. Open the playlist once, then try again.";
const TAG = "[EPG]";

// Downloads in flight; the automatic refresh waits while any runs, so that
// it never overlaps a download of the same playlist.
let running = 0;
export const isGuideDownloadRunning = () => running > 0;

class Cancelled extends Error {
  constructor() {
    super(CANCELLED);
  }
}

class Fatal extends Error {}

interface Deps {
  /** The client of the account the guide is for. */
  clientOf: (account: XtreamCredentials) => XtreamClient;
  now: () => number;
}

/** A progress record with nothing done yet. */
export const blankProgress = (): DownloadProgress => ({
  phase: "epg",
  currentCategory: "",
  categoryIndex: 0,
  totalCategories: 0,
  channelIndex: 0,
  totalChannels: 0,
  successCount: 0,
  errorCount: 0,
  currentChannelName: "",
  percentage: 0,
  message: "",
  errors: [],
  bytesReceived: 0,
  bytesTotal: 0,
});

/**
 * The share of the whole download a step stands at. The page gathers the
 * channels first (up to 30 %), then the core fetches, reads and stores the
 * guide (its own 0-100 % are the rest).
 */
export const CHANNELS_SHARE = 30;
export const channelsPercentage = (done: number, of: number) =>
  of > 0 ? Math.round((done / of) * (CHANNELS_SHARE - 2)) + 2 : 2;
export const corePercentage = (core: number) => CHANNELS_SHARE + Math.round((core * (100 - CHANNELS_SHARE)) / 100);

/**
 * The key a channel's guide row is filed under: the key every view reads it
 * by (its guide id, else its name, else its stream id). Filed by stream id, a
 * channel without a guide id, as most panels send them, would never show it.
 */
export function guideKeyOf(channel: ChannelRecord): string {
  return normalizeChannelId(channel as unknown as Record<string, unknown>);
}

export function guideChannelArgs(
  channels: readonly ChannelRecord[],
  manual: Readonly<Record<string, string>> = {},
): GuideChannelArg[] {
  return channels
    .map((c) => ({
      key: guideKeyOf(c),
      name: String(c.name ?? ""),
      epgChannelId:
        manual[normalizeChannelId(c as unknown as Record<string, unknown>)] ??
        (c.epg_channel_id === undefined || c.epg_channel_id === null ? "" : String(c.epg_channel_id)),
      category: String(c.category_name ?? ""),
    }))
    .filter((c) => c.key !== "");
}

export async function downloadFullEpg(
  request: DownloadRequest,
  deps: Deps = { clientOf: xtreamClient, now: Date.now },
): Promise<DownloadResult> {
  running++;
  try {
    return await download(request, deps);
  } finally {
    running--;
  }
}

async function download(request: DownloadRequest, deps: Deps): Promise<DownloadResult> {
  const started = deps.now();
  const { playlistId, signal } = request;
  const isXtream = Boolean(request.server && request.username && request.password);
  const errors: DownloadError[] = [];
  let categoriesProcessed = 0;
  let epgRecord = blankProgress();
  // One overall progress: a step reporting less than an earlier one does not move it back.
  let overall = 0;
  const send = (record: DownloadProgress) => {
    if (record.phase !== "error") overall = Math.max(overall, record.percentage);
    request.onProgress?.({ ...record, percentage: record.phase === "error" ? 0 : overall });
  };
  const report = (record: Partial<DownloadProgress>) => send({ ...blankProgress(), ...record });
  const checkCancelled = () => {
    if (signal?.aborted) throw new Cancelled();
  };
  const failure = (category: string, error: string): DownloadResult => {
    errors.push({ category, channel: "N/A", error });
    report({ phase: "error", percentage: 0, message: `Download failed: ${error}`, errors: [...errors] });
    return {
      success: false,
      totalChannels: 0,
      successCount: 0,
      errorCount: errors.length,
      categoriesProcessed,
      errors,
      duration: deps.now() - started,
      channelsWithoutGuide: [],
    };
  };

  if (!(await guideStore.isSqliteAvailable())) {
    console.log(`${TAG} SQLite not available`);
    return failure("System", "SQLite disabled in dev mode");
  }

  try {
    checkCancelled();
    // The playlist's channels first: the core places the guide on them.
    let channels: ChannelRecord[];
    if (!isXtream) {
      report({
        phase: "channels",
        currentCategory: "Initializing",
        percentage: channelsPercentage(0, 0),
        message: "Loading channels from cache...",
      });
      channels = (await channelCache.loadChannels(playlistId)) ?? [];
      if (channels.length === 0) throw new Fatal(NO_CACHED_CHANNELS);
    } else {
      report({
        phase: "channels",
        currentCategory: "Initializing",
        percentage: channelsPercentage(0, 0),
        message: "Loading channel categories...",
      });
      const client = deps.clientOf({
        server: request.server!,
        username: request.username!,
        password: request.password!,
      });
      const hidden = new Set((request.hiddenCategories ?? []).map(String));
      const categories = (await client.getLiveCategories())
        .map(withPanelText)
        .filter((c) => !hidden.has(String(c.category_id)) && !hidden.has(String(c.category_name)));
      channels = [];
      for (const [index, category] of categories.entries()) {
        checkCancelled();
        const i = index + 1;
        const n = categories.length;
        const name = String(category.category_name ?? "");
        report({
          phase: "channels",
          currentCategory: name,
          categoryIndex: i,
          totalCategories: n,
          percentage: channelsPercentage(i, n),
          message: `Loading channels: ${name} (${i}/${n})`,
        });
        try {
          const id = String(category.category_id);
          const streams = await client.getLiveStreams(id);
          for (const stream of streams.map(withPanelText)) {
            if (String(stream.category_id) === id) channels.push({ ...(stream as ChannelRecord), category_name: name });
          }
        } catch (error) {
          console.error(`${TAG} Failed to load category:`, name, errorText(error));
          errors.push({ category: name, channel: "N/A", error: errorText(error) });
        }
        categoriesProcessed++;
      }
    }
    checkCancelled();

    // The core fetches, reads, places and stores; its progress is the "epg" phase.
    const base = { currentCategory: "All Channels", categoryIndex: 1, totalCategories: 1 };
    const unlisten = guideDownload.onProgress((event) => {
      // Another playlist's download may run meanwhile; its end is reported below.
      if (event.playlistId !== playlistId || event.phase !== "epg") return;
      epgRecord = {
        ...blankProgress(),
        ...base,
        phase: "epg",
        percentage: corePercentage(event.percentage),
        message: event.message,
        bytesReceived: event.bytesReceived ?? 0,
        bytesTotal: event.bytesTotal ?? 0,
        currentChannelName: event.currentChannelName,
        totalChannels: event.totalChannels,
        successCount: event.successCount,
        errorCount: event.errorCount + errors.length,
      };
      send(epgRecord);
    });
    let answer: GuideDownloadAnswer;
    try {
      answer = await guideDownload.run(
        {
          playlistId,
          database: GUIDE_DB,
          passphrase: GUIDE_CACHE_PASSPHRASE,
          channels: guideChannelArgs(channels, request.guideMappings),
          ...(request.epgUrl ? { customUrl: request.epgUrl } : {}),
          additionalUrls: request.additionalEpgUrls ?? [],
          ...(isXtream
            ? {
                providerUrl: xmltvUrl({
                  server: request.server!,
                  username: request.username!,
                  password: request.password!,
                }),
              }
            : {}),
          clearOldData: request.clearOldData ?? true,
        },
        { signal },
      );
    } catch (error) {
      if (signal?.aborted) throw new Cancelled();
      throw error;
    } finally {
      unlisten();
    }
    if (!answer.success) {
      if (answer.category === "Download") {
        console.error(`${TAG} ❌ All EPG sources failed`);
        return failure("Download", answer.error);
      }
      throw new Fatal(answer.error);
    }
    const categoryErrors = errors.length;
    for (const name of answer.unplaced) {
      errors.push({ category: "All Channels", channel: name, error: "No matching channel in the playlist" });
    }
    const counts = {
      totalChannels: answer.totalChannels,
      successCount: answer.successCount,
      errorCount: answer.errorCount + categoryErrors,
    };
    console.log(`${TAG} Placed by strategy:`, answer.strategies);

    // A playlist file's channels came from the cache: writing them back would
    // only spend a second on a large playlist.
    if (isXtream && channels.length > 0) {
      report({
        ...epgRecord,
        ...base,
        ...counts,
        bytesReceived: 0,
        bytesTotal: 0,
        percentage: corePercentage(98),
        message: "Updating channel cache...",
      });
      await channelCache.saveChannels(playlistId, channels);
    }
    report({
      ...base,
      ...counts,
      phase: "complete",
      percentage: 100,
      message: `Complete! ${answer.successCount} channels loaded`,
      errors: [...errors],
    });
    return {
      success: true,
      ...counts,
      categoriesProcessed,
      errors,
      duration: deps.now() - started,
      channelsWithoutGuide: answer.channelsWithoutGuide,
    };
  } catch (error) {
    const message = error instanceof Cancelled ? CANCELLED : errorText(error);
    console.error("[EPG XMLTV] ❌ Fatal error:", message);
    return failure("Fatal", message);
  }
}
