// The channel in the player: selecting and playing it (recorded in the
// history), the player's failure and retry, and the hand-over to the
// external player. Leaving the view stops playback everywhere on the page.
import { useCallback, useEffect, useRef, useState } from "react";
import { xtreamApi } from "../data/xtream/xtream-api";
import { playInNativePlayer } from "../player/core-commands";
import { stopAllMedia } from "../player/media-element-owner";
import type { VideoPlayerHandle } from "../player/VideoPlayer";
import { openAddress } from "../shell";
import { appStore } from "../state/app-store";
import { settingOf } from "../state/defaults";
import type { Playlist } from "../state/types";
import { playChannelExternally } from "./external-player";
import type { LiveChannel } from "./live-channel";
import { channelStreamAddress, hlsFormOf } from "./stream-address";
import { recordWatched } from "./use-channel-library";

const delay = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

export function useChannelPlayback(playlist: Playlist | null) {
  const [selectedChannel, setSelectedChannel] = useState<LiveChannel | null>(null);
  const [autoplay, setAutoplay] = useState(false);
  const [playerError, setPlayerError] = useState(false);
  const [playerAttempt, setPlayerAttempt] = useState(0);
  const playerRef = useRef<VideoPlayerHandle | null>(null);

  const addressOf = useCallback(
    (channel: LiveChannel) =>
      channelStreamAddress(
        channel,
        playlist?.type === "xtream"
          ? { server: playlist.server, build: (id, format) => xtreamApi.buildLiveStreamUrl(id, format) }
          : null,
      ),
    [playlist],
  );

  /** Selects the first of a list unless a channel is selected already (it does not play yet). */
  const selectFirst = useCallback((list: LiveChannel[]) => setSelectedChannel((current) => current ?? list[0]), []);

  /** Hands a channel to mpv, with the HLS form as the second try. */
  const handOver = useCallback(
    async (channel: LiveChannel) => {
      if (!playlist) return;
      const address = addressOf(channel);
      const hlsAddress =
        playlist.type === "xtream" && channel.streamId !== undefined
          ? xtreamApi.buildLiveStreamUrl(channel.streamId, "m3u8")
          : hlsFormOf(address);
      await playChannelExternally(address, channel.name, hlsAddress, { play: playInNativePlayer, openAddress });
    },
    [playlist, addressOf],
  );

  const playChannel = useCallback(
    async (channel: LiveChannel) => {
      if (!playlist) return;
      // "Default player" MPV: the channel goes to mpv and the window's player
      // lets go, so the account's connection is not taken twice.
      if (settingOf(appStore.getState().settings, "defaultPlayer") === "mpv") {
        stopAllMedia();
        setSelectedChannel(null);
        setAutoplay(false);
        setPlayerError(false);
        recordWatched(channel);
        await handOver(channel);
        return;
      }
      if (selectedChannel?.id !== channel.id && stopAllMedia()) await delay(100);
      setSelectedChannel(channel);
      setAutoplay(true);
      setPlayerError(false);
      if (selectedChannel?.id === channel.id) void playerRef.current?.play();
      recordWatched(channel);
    },
    [playlist, selectedChannel, handOver],
  );

  const openExternally = useCallback(async () => {
    if (!selectedChannel || !playlist) return;
    playerRef.current?.pause();
    await handOver(selectedChannel);
  }, [selectedChannel, playlist, handOver]);

  const failed = useCallback(() => setPlayerError(true), []);

  const tryAgain = useCallback(() => {
    setPlayerError(false);
    setPlayerAttempt((n) => n + 1);
  }, []);

  const close = useCallback(() => {
    setSelectedChannel(null);
    setAutoplay(false);
  }, []);

  useEffect(
    () => () => {
      console.log("[LiveTV] Component unmounting - stopping playback");
      stopAllMedia();
      setSelectedChannel(null);
    },
    [],
  );

  return {
    selectedChannel,
    autoplay,
    playerError,
    playerAttempt,
    playerRef,
    addressOf,
    selectFirst,
    playChannel,
    openExternally,
    failed,
    tryAgain,
    close,
  };
}
