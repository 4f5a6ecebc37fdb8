// "Choose guide channel…" for a channel named in the guide download's report:
// the channel is found by name among the source's channels, and the choice
// applies from the next download (and at once where guides are matched).
import { useEffect, useState } from "react";
import { GuideChannelDialog } from "../../components/guide-mapping/GuideChannelDialog";
import type { GuideChannelEntry } from "../../data/guide/guide-choices";
import { guideStore } from "../../data/guide/guide-store";
import { normalizeChannelId } from "../../data/guide/programmes";
import { appStore, useAppStore } from "../../state/app-store";

export function GuideChoiceForName(props: { playlistId: string; name: string; onClose(): void }) {
  const { playlistId, name } = props;
  const [keys, setKeys] = useState<GuideChannelEntry[] | null>(null);
  useEffect(() => {
    let current = true;
    void guideStore.loadChannelKeys(playlistId).then((found) => current && setKeys(found));
    return () => {
      current = false;
    };
  }, [playlistId]);

  const channel = useAppStore((s) => s.channels.find((c) => c.name === name)) ?? { name };
  const key = normalizeChannelId(channel as unknown as Record<string, unknown>);
  const chosen = useAppStore((s) => s.guideMappings?.[playlistId]?.[key]);

  return (
    <GuideChannelDialog
      channel={{ name, streamId: (channel as { stream_id?: string | number }).stream_id }}
      keys={keys}
      current={chosen}
      onChoose={(guideKey) => {
        appStore.getState().setGuideMapping(playlistId, key, guideKey);
        props.onClose();
      }}
      onRemove={() => {
        appStore.getState().removeGuideMapping(playlistId, key);
        props.onClose();
      }}
      onClose={props.onClose}
    />
  );
}
