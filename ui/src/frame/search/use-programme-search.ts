// Programmes of the active source's guide whose titles match the search,
// asked of the core as the user types, each with the channel that shows it.
// An answer that arrives after a newer keystroke (or for another source) is
// dropped; opening the search builds the core's index before the first key.
import { useEffect, useMemo, useState } from "react";
import { guideKeyOf } from "../../data/guide/download-full-epg";
import { findProgrammes, type FoundProgramme } from "../../data/guide/programme-search";
import type { ChannelRecord, Playlist } from "../../state/types";

export interface ProgrammeResult {
  programme: FoundProgramme;
  channel: ChannelRecord;
}

type Source = Pick<Playlist, "id" | "guideTimeShift"> | null;

export function useProgrammeSearch(
  isOpen: boolean,
  term: string | null,
  source: Source,
  channels: readonly ChannelRecord[],
): ProgrammeResult[] {
  const [answer, setAnswer] = useState<{ key: string; hits: FoundProgramme[] } | null>(null);
  const id = source?.id;
  const shift = source?.guideTimeShift;

  useEffect(() => {
    if (!isOpen || !id) return;
    findProgrammes({ id, guideTimeShift: shift }, "").catch(() => {});
  }, [isOpen, id, shift]);

  useEffect(() => {
    if (!term || !id) return;
    const controller = new AbortController();
    findProgrammes({ id, guideTimeShift: shift }, term, Date.now(), controller.signal)
      .then((hits) => setAnswer({ key: `${id}\n${term}`, hits }))
      .catch(() => {}); // cancelled by a newer keystroke, or no guide store: no programmes
    return () => controller.abort();
  }, [term, id, shift]);

  // Channels the search offers (the content filters applied), by the key their guide rows carry.
  const byGuideKey = useMemo(() => {
    const map = new Map<string, ChannelRecord>();
    for (const channel of channels) {
      const key = guideKeyOf(channel);
      if (key && !map.has(key)) map.set(key, channel);
    }
    return map;
  }, [channels]);

  return useMemo(() => {
    if (!term || !id || answer?.key !== `${id}\n${term}`) return [];
    return answer.hits.flatMap((programme) => {
      const channel = byGuideKey.get(programme.channelKey);
      return channel ? [{ programme, channel }] : [];
    });
  }, [answer, term, id, byGuideKey]);
}
