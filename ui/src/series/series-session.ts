// Episodes played in mpv over the window: the play guard, the series'
// history entry written at the start, the start position from that entry,
// and the end that records mpv's position as the episode's resume point.
import { createExternalSession, type ExternalSessionDeps, type PlayOutcome } from "../player/external-session";
import { launchStart } from "../player/external-watch";
import { historyEntryOf } from "../state/history";
import type { HistoryEntry, HistoryItem, SeriesRecord } from "../state/types";
import { createPlayGuard, episodeMark, episodeResume, historyName, type Episode, type Seasons } from "./episode-rules";
import { seriesIdOf } from "../catalogue/catalogue-kinds";
import { withCategoryId } from "../state/content-access";

const TAG = "[Series]";

export interface PlayingEpisode {
  series: SeriesRecord;
  season: string;
  episode: Episode;
  /** The series' seasons, for the episode before and after. */
  seasons: Seasons;
}

export interface SeriesSessionDeps extends Omit<ExternalSessionDeps, "tag"> {
  streamUrl(episode: Episode): string;
  history(): HistoryEntry[];
  playlistId(): string | null;
}

export const episodeTitleOf = (p: Pick<PlayingEpisode, "series" | "season" | "episode">): string =>
  `${String(p.series.name ?? "")} - ${episodeMark(p.season, p.episode)}`;

export function createSeriesSession(deps: SeriesSessionDeps) {
  const session = createExternalSession<PlayingEpisode>({ ...deps, tag: TAG });
  const allow = createPlayGuard();

  const entryBase = (p: PlayingEpisode): HistoryItem => ({
    type: "series",
    itemId: p.series.series_id,
    name: historyName(String(p.series.name ?? ""), p.season, p.episode),
    logo: String(p.series.cover ?? ""),
    ...withCategoryId(p.series.category_id),
  });

  return {
    get playing(): PlayingEpisode | null {
      return session.playing;
    },

    /**
     * Plays an episode, ending the one that plays. Null when the request came
     * within 2 s of the last one (a double click) or the series has no id.
     */
    async play(p: PlayingEpisode, resumeProgress?: number): Promise<PlayOutcome | null> {
      const seriesId = seriesIdOf(p.series);
      if (!seriesId) return null;
      if (!allow(deps.now())) {
        console.log(`${TAG} Ignoring play request (debounced)`);
        return null;
      }
      if (session.playing) await session.end("stop");
      // Where it starts is read from the history as it stood before this play.
      const history = deps.history();
      const playlistId = deps.playlistId();
      const start = launchStart(resumeProgress ?? episodeResume(history, seriesId, p.season, p.episode, playlistId));
      const base = entryBase(p);
      const kept = historyEntryOf(history, "series", seriesId, playlistId);
      // The series' one entry now names this episode: another episode's position is not this one's.
      deps.record(kept?.name === base.name ? base : { ...base, progress: 0, resumePosition: undefined });
      return session.play({
        item: p,
        url: deps.streamUrl(p.episode),
        title: episodeTitleOf(p),
        start,
        historyItem: (end) => ({
          ...base,
          progress: end.seconds,
          // Only a position mpv reported is exact enough to resume from.
          resumePosition: end.fromPlayer ? end.seconds : undefined,
        }),
      });
    },

    end: (how: "stop" | "exit") => session.end(how),
  };
}

export type SeriesSession = ReturnType<typeof createSeriesSession>;
