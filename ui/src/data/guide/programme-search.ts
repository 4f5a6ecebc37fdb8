// Programme search over the active source's stored guide. The core keeps an
// index of every stored title (built once per guide download), so a keystroke
// costs one call. The source's guide time shift applies as everywhere else a
// programme is shown: the core ranks against the stored times, the answer is shifted.
import { GUIDE_CACHE_PASSPHRASE } from "../../config/build-settings";
import { searchProgrammes, type ProgrammeHit } from "../../shell";
import type { Playlist } from "../../state/types";
import { GUIDE_DB } from "./guide-store";
import { timeShiftHours } from "./programmes";

/** A programme found, its times shifted as the source's guide is; `id` as its stored record's. */
export interface FoundProgramme extends ProgrammeHit {
  id: string;
}

const HOUR_MS = 3_600_000;
export const PROGRAMME_RESULTS = 20;

export async function findProgrammes(
  playlist: Pick<Playlist, "id" | "guideTimeShift">,
  query: string,
  now = Date.now(),
  signal?: AbortSignal,
): Promise<FoundProgramme[]> {
  const shift = timeShiftHours(playlist.guideTimeShift ?? 0) * HOUR_MS;
  const hits = await searchProgrammes(
    {
      playlistId: playlist.id,
      database: GUIDE_DB,
      passphrase: GUIDE_CACHE_PASSPHRASE,
      query,
      now: now - shift,
      limit: PROGRAMME_RESULTS,
    },
    { signal },
  );
  return hits.map((hit) => ({
    ...hit,
    id: `${hit.channelKey}-${hit.start}`,
    start: hit.start + shift,
    end: hit.end + shift,
  }));
}
