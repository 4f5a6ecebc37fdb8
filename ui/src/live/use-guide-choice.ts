// "Choose guide channel…" from Live TV: the dialog's channel and the source's
// guide keys, and what a choice (or its removal) changes at once: the
// mapping in the app store and the channel's programmes in the memory store.
import { useCallback, useState } from "react";
import type { GuideChannelEntry } from "../data/guide/guide-choices";
import { guideStore } from "../data/guide/guide-store";
import { timeShiftHours } from "../data/guide/programmes";
import { appStore } from "../state/app-store";
import { epgMemory, type GuideProgramme } from "../state/epg-memory";
import type { Playlist } from "../state/types";
import { liveGuide } from "./guide-access";
import { channelKeyOf, type LiveChannel } from "./live-channel";
import { guideCategory } from "./mini-guide-rules";

/** The category entry with one channel's programmes replaced (or dropped when there are none). */
export function withChannelProgrammes(
  programs: Readonly<Record<string, GuideProgramme[]>>,
  channelKey: string,
  list: readonly GuideProgramme[],
): Record<string, GuideProgramme[]> {
  const next = { ...programs };
  if (list.length > 0) next[channelKey] = [...list];
  else delete next[channelKey];
  return next;
}

function storeChannelProgrammes(channel: LiveChannel, list: readonly GuideProgramme[]): void {
  const key = channelKeyOf(channel as unknown as Record<string, unknown>);
  const memory = epgMemory.getState();
  for (const category of new Set([channel.group, guideCategory([channel])])) {
    if (!category) continue;
    const entry = memory.getCategoryCache(category);
    if (!entry) continue;
    const programs = withChannelProgrammes(entry.programs, key, list);
    memory.setCategoryCache(category, { ...entry, programs, channelIds: Object.keys(programs) });
  }
}

export function useGuideChoice(playlist: Playlist | null, changed: () => void) {
  const [channel, setChannel] = useState<LiveChannel | null>(null);
  const [keys, setKeys] = useState<GuideChannelEntry[] | null>(null);
  const playlistId = playlist?.id;

  const open = useCallback(
    (target: LiveChannel) => {
      if (!playlistId) return;
      setChannel(target);
      setKeys(null);
      void guideStore.loadChannelKeys(playlistId).then(setKeys);
    },
    [playlistId],
  );
  const close = useCallback(() => setChannel(null), []);

  const current =
    channel && playlistId
      ? appStore.getState().guideMappings[playlistId]?.[channelKeyOf(channel as unknown as Record<string, unknown>)]
      : undefined;

  const choose = useCallback(
    async (guideKey: string) => {
      if (!channel || !playlistId) return;
      const key = channelKeyOf(channel as unknown as Record<string, unknown>);
      appStore.getState().setGuideMapping(playlistId, key, guideKey);
      setChannel(null);
      const shift = timeShiftHours(playlist?.guideTimeShift);
      storeChannelProgrammes(channel, (await guideStore.loadChannelEpg(playlistId, guideKey, shift)) ?? []);
      changed();
    },
    [channel, playlistId, playlist?.guideTimeShift, changed],
  );

  const remove = useCallback(async () => {
    if (!channel || !playlistId) return;
    const key = channelKeyOf(channel as unknown as Record<string, unknown>);
    appStore.getState().removeGuideMapping(playlistId, key);
    setChannel(null);
    const found = await liveGuide().loadEpgForChannels(playlistId, [channel as unknown as Record<string, unknown>]);
    storeChannelProgrammes(channel, found[key] ?? []);
    changed();
  }, [channel, playlistId, changed]);

  return { channel, keys, current, open, close, choose, remove };
}
