// Adding a source: an Xtream account, an M3U address (an Xtream "get.php"
// address becomes an Xtream source) or an M3U file.
import type { StoreApi } from "zustand";
import type { AppState } from "../../state/store-types";
import { newId } from "../../state/ids";
import type { NewPlaylist, Playlist } from "../../state/types";
import { channelCache } from "../cache/channel-cache";
import { loadM3USource } from "../m3u/core-m3u";
import { loadM3UPlaylist } from "../m3u/load-m3u";
import type { M3UParseResult } from "../m3u/m3u-types";
import { checkPlaylistText } from "../m3u/playlist-text";
import { removePlaylistCopy, serializePlaylist, writePlaylistCopy } from "../m3u/playlist-copy";
import { extractXtreamCredentials, isXtreamUrl } from "../m3u/xtream-detection";
import { errorText } from "../time-limit";
import { panelTimeZone } from "../xtream/timeshift";
import { xtreamClient } from "../xtream/xtream-api";
import type { XtreamCredentials } from "../xtream/xtream-urls";
import { StepTracker, type FlowReport, type FlowResult } from "./flow-steps";
import { expiryDate, m3uChannelRecords, movieRecords, seriesRecords, xtreamChannelRecords } from "./records";
import { blank, guideFields, type SourceForm } from "./source-form";
import { m3uAddressName, m3uFileName, normalizeServer, xtreamSourceName } from "./source-names";

/** The caller hands in the store the flow writes to. */
export interface FlowContext {
  store: StoreApi<AppState>;
  now?: () => Date;
  makeId?: () => string;
}

const fail = (error: string): FlowResult<Playlist> => ({ ok: false, error });

function finish(store: StoreApi<AppState>, record: NewPlaylist & { id: string }): FlowResult<Playlist> {
  store.getState().forceClearRecentlyWatched();
  store.getState().addPlaylist(record);
  return { ok: true, value: store.getState().playlists.find((p) => p.id === record.id)! };
}

export async function addSource(form: SourceForm, report: FlowReport, context: FlowContext) {
  if (form.type === "xtream") return addXtreamSource(form, report, context);
  if (form.m3uSource === "file") return addM3uFileSource(form, report, context);
  return addM3uUrlSource(form, report, context);
}

export async function addXtreamSource(
  form: SourceForm,
  report: FlowReport,
  { store, now = () => new Date(), makeId = newId }: FlowContext,
): Promise<FlowResult<Playlist>> {
  if (blank(form.server) || blank(form.username) || blank(form.password)) {
    return fail("Please fill in all XtremeCode fields");
  }
  const credentials: XtreamCredentials = {
    server: normalizeServer(form.server!),
    username: form.username!.trim(),
    password: form.password!,
  };
  const name = form.name.trim() || xtreamSourceName(credentials.server);
  if (!name) return fail("Please enter a playlist name");

  const steps = new StepTracker(
    [
      ["auth", "Checking server status"],
      ["account", "Fetching account details"],
      ...(form.includeLive ? [["channels", "Fetching live stream channels"] as [string, string]] : []),
      ...(form.includeVOD ? [["movies", "Fetching movies"] as [string, string]] : []),
      ...(form.includeSeries ? [["series", "Fetching series"] as [string, string]] : []),
      ["saving", "Saving information"],
    ],
    report,
  );
  const id = makeId();
  try {
    steps.start("auth");
    const api = xtreamClient(credentials);
    const account = await api.authenticate();
    const info = account?.user_info;
    if (Number(info?.auth) !== 1) {
      steps.fail("auth");
      return fail("Authentication failed. Please check your credentials.");
    }
    steps.complete("auth");
    steps.start("account");
    const expiry = expiryDate(info?.exp_date);
    steps.complete("account");

    const state = store.getState();
    let channels: ReturnType<typeof xtreamChannelRecords> = [];
    let movies: ReturnType<typeof movieRecords> = [];
    let series: ReturnType<typeof seriesRecords> = [];
    try {
      if (form.includeLive) {
        steps.start("channels");
        const categories = await api.getLiveCategories().catch((error) => {
          console.warn("[Settings] Could not load live categories:", errorText(error));
          return [];
        });
        channels = xtreamChannelRecords(await api.getLiveStreams(), categories);
        steps.complete("channels", channels.length);
      }
      if (form.includeVOD) {
        steps.start("movies");
        movies = movieRecords(await api.getVodStreams());
        steps.complete("movies", movies.length);
      }
      if (form.includeSeries) {
        steps.start("series");
        series = seriesRecords(await api.getSeries());
        steps.complete("series", series.length);
      }
    } catch (error) {
      console.warn("Could not load content counts:", errorText(error));
      steps.failActive();
      steps.progress("Warning: Some content failed to load");
    }
    state.setChannels(channels);
    state.setMovies(movies);
    state.setSeries(series);

    steps.start("saving");
    await channelCache.saveChannels(id, channels);
    if (form.includeVOD) await channelCache.saveMovies(id, movies);
    if (form.includeSeries) await channelCache.saveSeries(id, series);
    const result = finish(store, {
      id,
      name,
      type: "xtream",
      ...credentials,
      ...guideFields(form),
      active: true,
      color: form.color,
      expiry,
      lastUpdated: now().toISOString(),
      channelCount: channels.length,
      movieCount: movies.length,
      seriesCount: series.length,
      maxConnections: info?.max_connections,
      activeConnections: info?.active_cons,
      serverTimezone: panelTimeZone(account),
      includeLive: form.includeLive,
      includeVOD: form.includeVOD,
      includeSeries: form.includeSeries,
      streamFormat: form.streamFormat,
    });
    steps.complete("saving");
    return result;
  } catch (error) {
    console.error("[Settings] Adding the Xtream source failed:", errorText(error));
    steps.failActive();
    return fail("Failed to connect. Please check your server URL and credentials.");
  }
}

interface M3uTarget {
  form: SourceForm;
  /** The text of the source's local copy, written once the playlist has channels (null: already there). */
  copy: string | null;
  url: string;
  id: string;
  name: string;
  steps: StepTracker;
  store: StoreApi<AppState>;
  now: () => Date;
  /** The time the channel records carry ("added"). */
  loadedAt: Date;
  /** The account behind an Xtream address that answered, which the source becomes. */
  xtream: XtreamCredentials | null;
}

/**
 * What the address and file flows share once the playlist is read. The local
 * copy is written only for a playlist with channels, and removed again when
 * the source is not stored after all: no copy outlives an id that never
 * became a source.
 */
async function storeM3u(parsed: M3UParseResult, target: M3uTarget): Promise<FlowResult<Playlist>> {
  if (parsed.channels.length === 0) {
    target.steps.fail("parse");
    await forgetPlaylistCopy(target.id);
    return fail("No channels found in M3U playlist. Please check the URL.");
  }
  if (target.copy !== null) {
    target.steps.progress("Saving local copy...");
    await writePlaylistCopy(target.id, target.copy);
  }
  try {
    return await storeM3uChannels(parsed, target);
  } catch (error) {
    await forgetPlaylistCopy(target.id);
    throw error;
  }
}

/** Removes the local copy of an id that does not become a source. */
function forgetPlaylistCopy(id: string): Promise<void> {
  return removePlaylistCopy(id).catch((failure) =>
    console.warn("[Sources] Failed to remove the playlist copy:", errorText(failure)),
  );
}

async function storeM3uChannels(
  parsed: M3UParseResult,
  { form, url, id, name, steps, store, now, loadedAt, xtream }: M3uTarget,
): Promise<FlowResult<Playlist>> {
  steps.complete("parse", parsed.channels.length);
  steps.start("save");
  const state = store.getState();
  const common = {
    id,
    name,
    ...guideFields(form),
    active: true,
    color: form.color,
    includeLive: form.includeLive,
    includeVOD: form.includeVOD,
    includeSeries: form.includeSeries,
    lastUpdated: now().toISOString(),
  };

  if (xtream) {
    steps.progress("Found VODs! Enabling Movies & Series...");
    const api = xtreamClient(xtream);
    const account = await api.authenticate();
    const info = account?.user_info;
    let movies: ReturnType<typeof movieRecords> = [];
    let series: ReturnType<typeof seriesRecords> = [];
    try {
      if (form.includeVOD) {
        steps.progress("Fetching VOD Movies...");
        movies = movieRecords(await api.getVodStreams());
        state.setMovies(movies);
      }
      if (form.includeSeries) {
        steps.progress("Fetching Series...");
        series = seriesRecords(await api.getSeries());
        state.setSeries(series);
      }
    } catch (error) {
      console.warn("Failed to fetch xtream stats during conversion", errorText(error));
    }
    const channels = m3uChannelRecords(parsed.channels, now(), true);
    state.setChannels(channels);
    await channelCache.saveChannels(id, channels);
    if (form.includeVOD && movies.length) await channelCache.saveMovies(id, movies);
    if (form.includeSeries && series.length) await channelCache.saveSeries(id, series);
    steps.complete("save");
    return finish(store, {
      ...common,
      type: "xtream",
      ...xtream,
      channelCount: parsed.channels.length,
      movieCount: movies.length,
      seriesCount: series.length,
      maxConnections: info?.max_connections || "1",
      activeConnections: info?.active_cons || "0",
      expiry: expiryDate(info?.exp_date),
      serverTimezone: panelTimeZone(account),
    });
  }

  steps.progress(`Saving ${parsed.channels.length} channels...`);
  const channels = m3uChannelRecords(parsed.channels, loadedAt);
  state.setChannels(channels);
  // A playlist the core read is in the channel cache already.
  if (!parsed.cached) await channelCache.saveChannels(id, channels);
  steps.complete("save");
  steps.progress("Complete!");
  return finish(store, {
    ...common,
    type: "m3u",
    url,
    channelCount: parsed.channels.length,
    streamFormat: form.streamFormat,
  });
}

export async function addM3uUrlSource(
  form: SourceForm,
  report: FlowReport,
  { store, now = () => new Date(), makeId = newId }: FlowContext,
): Promise<FlowResult<Playlist>> {
  const url = (form.url ?? "").trim();
  if (!url) return fail("Please enter an M3U URL");
  const name = form.name.trim() || m3uAddressName(url);
  if (!name) return fail("Please enter a playlist name");
  const steps = new StepTracker(
    [
      ["fetch", "Downloading M3U playlist"],
      ["parse", "Parsing channels and groups"],
      ["save", "Saving to database"],
    ],
    report,
  );
  const id = makeId();
  const progress = (text: string) => steps.progress(text);
  try {
    steps.start("fetch");
    const detected = isXtreamUrl(url) ? extractXtreamCredentials(url) : null;
    if (detected) progress("Detected Xtream API credentials...");
    const loadedAt = now();
    const parsed = await loadM3UPlaylist(id, url, progress, loadedAt);
    steps.complete("fetch");
    steps.start("parse");
    // Only an account that answered the shortcut becomes an Xtream source;
    // otherwise the playlist was read as plain M3U and stays one.
    const xtream = detected && parsed.xtreamDetails ? detected : null;
    // The core keeps the copy of what it downloaded; a playlist read through
    // the account is written here.
    const copy = parsed.cached ? null : serializePlaylist(parsed.channels);
    if (copy === null) progress("Saving local copy...");
    return await storeM3u(parsed, { form, copy, url, id, name, steps, store, now, loadedAt, xtream });
  } catch (error) {
    steps.failActive();
    return fail(`Failed to load M3U playlist: ${errorText(error)}`);
  }
}

export async function addM3uFileSource(
  form: SourceForm,
  report: FlowReport,
  { store, now = () => new Date(), makeId = newId }: FlowContext,
): Promise<FlowResult<Playlist>> {
  if (form.fileText === undefined || form.fileText === null) return fail("Please select an M3U file");
  const name = form.name.trim() || m3uFileName(form.fileName);
  const steps = new StepTracker(
    [
      ["parse", "Parsing channels and groups"],
      ["save", "Saving to database"],
    ],
    report,
  );
  const id = makeId();
  try {
    steps.start("parse");
    steps.progress("Parsing file...");
    checkPlaylistText(form.fileText);
    // The page's copy of the file is what the core reads; it goes again if
    // the file does not become a source.
    await writePlaylistCopy(id, form.fileText);
    const loadedAt = now();
    const parsed = await loadM3USource(id, null, loadedAt).catch(async (error: unknown) => {
      await forgetPlaylistCopy(id);
      throw error;
    });
    return await storeM3u(parsed, { form, copy: null, url: "", id, name, steps, store, now, loadedAt, xtream: null });
  } catch (error) {
    steps.failActive();
    return fail(`Failed to load M3U playlist: ${errorText(error)}`);
  }
}
