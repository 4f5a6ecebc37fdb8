// Adapters from hls.js and mpegts.js to the operations the player uses.
import Hls, { type ErrorData, type FragLoadedData, type HlsConfig } from "hls.js";
import mpegts from "mpegts.js";
import { bridgeHlsLoaderFor } from "./bridge-hls-loader";
import { MPEGTS_ENGINE_SETTINGS, mpegtsMediaSource } from "./engine-settings";
import type { HlsEngine, HlsErrorType, MpegtsEngine, PlaybackEngines } from "./engine-types";
import { fragmentByteCount } from "./fragment-bytes";
import { StreamEndHold, streamLoaderClass } from "./mpegts-loader";
import type { LevelInfo } from "./statistics";

function errorType(data: ErrorData): HlsErrorType {
  if (data.type === Hls.ErrorTypes.NETWORK_ERROR) return "network";
  if (data.type === Hls.ErrorTypes.MEDIA_ERROR) return "media";
  return "other";
}

function levelsOf(hls: Hls): LevelInfo[] {
  return hls.levels.map((level) => ({
    height: level.height,
    bitrate: level.bitrate,
    frameRate: level.frameRate,
    videoCodec: level.videoCodec,
    audioCodec: level.audioCodec,
  }));
}

export const webEngines: PlaybackEngines = {
  hlsSupported: () => Hls.isSupported(),

  createHls(settings, throughCore, events, http): HlsEngine {
    const config: Partial<HlsConfig> = { ...settings };
    if (throughCore) config.loader = bridgeHlsLoaderFor(http) as unknown as HlsConfig["loader"];
    const hls = new Hls(config);
    hls.on(Hls.Events.MANIFEST_PARSED, () => events.manifestParsed(levelsOf(hls)));
    hls.on(Hls.Events.SUBTITLE_TRACKS_UPDATED, (_e, data) => events.subtitleTracksUpdated(data.subtitleTracks));
    hls.on(Hls.Events.AUDIO_TRACKS_UPDATED, (_e, data) => events.audioTracksUpdated(data.audioTracks));
    hls.on(Hls.Events.FRAG_LOADED, (_e, data: FragLoadedData) => events.fragmentLoaded(fragmentByteCount(data)));
    hls.on(Hls.Events.ERROR, (_e, data) => events.error(errorType(data), data.details, data.fatal));
    return {
      load(address, video) {
        hls.loadSource(address);
        hls.attachMedia(video);
      },
      startLoad: () => hls.startLoad(),
      recoverMediaError: () => hls.recoverMediaError(),
      destroy: () => hls.destroy(),
      levels: () => levelsOf(hls),
      currentLevel: () => hls.currentLevel,
      setCurrentLevel: (index) => (hls.currentLevel = index),
      setNextLevel: (index) => (hls.nextLevel = index),
      subtitleTracks: () => hls.subtitleTracks,
      setSubtitleTrack: (index) => (hls.subtitleTrack = index),
      audioTracks: () => hls.audioTracks,
      audioTrack: () => hls.audioTrack,
      setAudioTrack: (index) => (hls.audioTrack = index),
      bandwidthEstimate: () => hls.bandwidthEstimate,
    };
  },

  mpegtsSupported: () => {
    try {
      return mpegts.isSupported() && mpegts.getFeatureList().mseLivePlayback;
    } catch {
      return false;
    }
  },

  createMpegts(address, events): MpegtsEngine {
    // The end of the stream waits for the element's first frame (see mpegts-loader.ts).
    const hold = new StreamEndHold();
    const player = mpegts.createPlayer(mpegtsMediaSource(address), {
      ...MPEGTS_ENGINE_SETTINGS,
      customLoader: streamLoaderClass(hold),
    });
    let element: HTMLVideoElement | null = null;
    const firstFrame = () => hold.release();
    player.on(mpegts.Events.ERROR, (type: string, details: string) => events.error(type, details));
    player.on(mpegts.Events.METADATA_ARRIVED, () => events.metadataArrived());
    player.on(mpegts.Events.MEDIA_INFO, () => events.mediaInfo?.());
    return {
      attachAndLoad(video) {
        element = video;
        player.attachMediaElement(video);
        video.addEventListener("loadeddata", firstFrame, { once: true });
        player.load();
      },
      statistics() {
        const info = player.statisticsInfo as mpegts.MSEPlayerStatisticsInfo;
        const media = player.mediaInfo as mpegts.MSEPlayerMediaInfo | undefined;
        return {
          decodedFrames: info?.decodedFrames,
          droppedFrames: info?.droppedFrames,
          speed: info?.speed,
          fps: media?.fps,
        };
      },
      destroy() {
        element?.removeEventListener("loadeddata", firstFrame);
        hold.drop();
        // Each step on its own: a failed unload must not leave the engine
        // attached to the element the next session gets.
        for (const step of [() => player.unload(), () => player.detachMediaElement(), () => player.destroy()]) {
          try {
            step();
          } catch (error) {
            console.warn("[Player] MPEG-TS engine teardown step failed:", String(error));
          }
        }
      },
    };
  },
};
