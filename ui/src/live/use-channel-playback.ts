// The channel in the player: selecting and playing it (recorded in the
// history), a past programme of its archive (catch-up), the player's failure
// and retry, and the hand-over to the external player. Leaving the view stops
// playback everywhere on the page.
import { useCallback, useEffect, useRef, useState } from "react";
import { timeshiftUrl, type CatchUpProgramme } from "../data/xtream/timeshift";
import { sourceClient } from "../data/xtream/xtream-api";
import { playInNativePlayer } from "../player/core-commands";
import { maskAddress } from "../player/mask-address";
import { stopAllMedia } from "../player/media-element-owner";
import type { VideoPlayerHandle } from "../player/VideoPlayer";
import { openAddress } from "../shell";
import { mayOpenNow } from "../frame/locked-content";
import { appStore } from "../state/app-store";
import { useMayOpen } from "../state/use-may-open";
import { settingOf } from "../state/defaults";
import type { Playlist } from "../state/types";
import { playChannelExternally } from "./external-player";
import type { LiveChannel } from "./live-channel";
import { channelStreamAddress, hlsFormOf } from "./stream-address";
import { recordWatched } from "./use-channel-library";

const delay = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

/** Every way a channel starts (a row, a key, the mini guide, an intent) asks the lock first. */
const mayPlay = (channel: LiveChannel) => mayOpenNow(channel, channel.name);

export function useChannelPlayback(playlist: Playlist | null) {
  const [selectedChannel, setSelectedChannel] = useState<LiveChannel | null>(null);
  const [autoplay, setAutoplay] = useState(false);
  const [playerError, setPlayerError] = useState(false);
  const [playerAttempt, setPlayerAttempt] = useState(0);
  /** The past programme playing instead of the live stream, if any. */
  const [catchUp, setCatchUp] = useState<CatchUpProgramme | null>(null);
  const playerRef = useRef<VideoPlayerHandle | null>(null);

  const catchUpAddress = useCallback(
    (channel: LiveChannel, programme: CatchUpProgramme): string | null => {
      if (playlist?.type !== "xtream" || !playlist.server || channel.streamId === undefined) return null;
      const credentials = {
        server: playlist.server,
        username: playlist.username ?? "",
        password: playlist.password ?? "",
      };
      return timeshiftUrl(credentials, channel.streamId, programme, playlist.serverTimezone);
    },
    [playlist],
  );

  const addressOf = useCallback(
    (channel: LiveChannel) =>
      channelStreamAddress(
        channel,
        playlist?.type === "xtream"
          ? { server: playlist.server, build: (id, format) => sourceClient(playlist).buildLiveStreamUrl(id, format) }
          : null,
      ),
    [playlist],
  );

  /** Selects the first of a list unless a channel is selected already (it does not play yet). */
  const selectFirst = useCallback((list: LiveChannel[]) => setSelectedChannel((current) => current ?? list[0]), []);

  /** Hands a live channel to mpv, with the HLS form as the second try. */
  const handOver = useCallback(
    async (channel: LiveChannel) => {
      if (!playlist) return;
      const address = addressOf(channel);
      const hlsAddress =
        playlist.type === "xtream" && channel.streamId !== undefined
          ? sourceClient(playlist).buildLiveStreamUrl(channel.streamId, "m3u8")
          : hlsFormOf(address);
      await playChannelExternally(address, { title: channel.name, http: channel.http }, hlsAddress, {
        play: playInNativePlayer,
        openAddress,
      });
    },
    [playlist, addressOf],
  );

  const playChannel = useCallback(
    async (channel: LiveChannel) => {
      if (!playlist || !mayPlay(channel)) return;
      // "Default player" MPV: the channel goes to mpv and the window's player
      // lets go, so the account's connection is not taken twice.
      if (settingOf(appStore.getState().settings, "defaultPlayer") === "mpv") {
        stopAllMedia();
        setSelectedChannel(null);
        setCatchUp(null);
        setAutoplay(false);
        setPlayerError(false);
        recordWatched(channel);
        await handOver(channel);
        return;
      }
      if (selectedChannel?.id !== channel.id && stopAllMedia()) await delay(100);
      setSelectedChannel(channel);
      setCatchUp(null);
      setAutoplay(true);
      setPlayerError(false);
      if (selectedChannel?.id === channel.id && !catchUp) void playerRef.current?.play();
      recordWatched(channel);
    },
    [playlist, selectedChannel, catchUp, handOver],
  );

  /** Plays a past programme from its start: in mpv when that is the user's player, else in the window. */
  const playCatchUp = useCallback(
    async (channel: LiveChannel, programme: CatchUpProgramme) => {
      if (!mayPlay(channel)) return;
      const address = catchUpAddress(channel, programme);
      if (!address) return;
      console.info("[LiveTV] Catch-up of", channel.name, "from", maskAddress(address));
      if (settingOf(appStore.getState().settings, "defaultPlayer") === "mpv") {
        playerRef.current?.pause();
        // As "Open in external player" hands a live channel over; a recording has no HLS form.
        await playChannelExternally(
          address,
          { title: `${channel.name}: ${programme.title}`, http: channel.http },
          address,
          {
            play: playInNativePlayer,
            openAddress,
          },
        );
        return;
      }
      if (stopAllMedia()) await delay(100);
      setSelectedChannel(channel);
      setCatchUp(programme);
      setAutoplay(true);
      setPlayerError(false);
      recordWatched(channel);
    },
    [catchUpAddress],
  );

  // A recording that failed or ran out leaves the error behind, and its player
  // reports one more while it is torn down: stop it first, then start live afresh.
  // Always a new player: a second call (a second press, Escape beside the click)
  // stops the live player the first one started, and no state of its own changes.
  const backToLive = useCallback(async () => {
    if (stopAllMedia()) await delay(100);
    setCatchUp(null);
    setAutoplay(true);
    setPlayerError(false);
    setPlayerAttempt((n) => n + 1);
  }, []);

  /** What the player plays for the selected channel: the catch-up programme or the live stream. */
  const playingAddress = useCallback(
    (channel: LiveChannel) => (catchUp && catchUpAddress(channel, catchUp)) || addressOf(channel),
    [catchUp, catchUpAddress, addressOf],
  );

  const openExternally = useCallback(async () => {
    if (!selectedChannel || !playlist) return;
    playerRef.current?.pause();
    if (!catchUp) return handOver(selectedChannel);
    // A recording has no HLS form.
    const address = playingAddress(selectedChannel);
    await playChannelExternally(address, { title: selectedChannel.name, http: selectedChannel.http }, address, {
      play: playInNativePlayer,
      openAddress,
    });
  }, [selectedChannel, playlist, playingAddress, catchUp, handOver]);

  const failed = useCallback(() => setPlayerError(true), []);

  const tryAgain = useCallback(() => {
    setPlayerError(false);
    setPlayerAttempt((n) => n + 1);
  }, []);

  const close = useCallback(() => {
    setSelectedChannel(null);
    setCatchUp(null);
    setAutoplay(false);
  }, []);

  // Locking while a locked channel plays stops it.
  const mayOpen = useMayOpen();
  useEffect(() => {
    if (selectedChannel && !mayOpen(selectedChannel)) {
      stopAllMedia();
      close();
    }
  }, [selectedChannel, mayOpen, close]);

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
    playingAddress,
    catchUp,
    selectFirst,
    playChannel,
    playCatchUp,
    backToLive,
    openExternally,
    failed,
    tryAgain,
    close,
  };
}
