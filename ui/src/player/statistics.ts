// Formulas of the statistics overlay and the control bar's badges.

export interface PlaybackStats {
  resolution: string;
  droppedFrames: number;
  bandwidth: number; // bits per second
  buffer: number; // seconds ahead of the play position
  fps: number;
  bytesRead: number;
  videoBitrate: number;
  audioBitrate: number;
  droppedPackets: number;
  videoCodec: string;
  audioCodec: string;
}

export const EMPTY_STATS: PlaybackStats = {
  resolution: "",
  droppedFrames: 0,
  bandwidth: 0,
  buffer: 0,
  fps: 0,
  bytesRead: 0,
  videoBitrate: 0,
  audioBitrate: 0,
  droppedPackets: 0,
  videoCodec: "",
  audioCodec: "",
};

export interface LevelInfo {
  height: number;
  bitrate: number;
  frameRate?: number;
  videoCodec?: string;
  audioCodec?: string;
}

/** HLS gives no audio bitrate; estimate it as a share of the level's, within usual AAC rates. */
export function estimatedAudioBitrate(levelBitrate: number): number {
  return Math.round(Math.min(192000, Math.max(128000, levelBitrate * 0.12)));
}

export function hlsStatsFields(
  bandwidthEstimate: number,
  fragmentBytes: number,
  level: LevelInfo | undefined,
): Partial<PlaybackStats> {
  const fields: Partial<PlaybackStats> = {
    bandwidth: Number.isFinite(bandwidthEstimate) ? bandwidthEstimate : 0,
    bytesRead: fragmentBytes,
  };
  if (level) {
    fields.videoBitrate = level.bitrate;
    fields.audioBitrate = estimatedAudioBitrate(level.bitrate);
    if (level.videoCodec) fields.videoCodec = level.videoCodec;
    if (level.audioCodec) fields.audioCodec = level.audioCodec;
  }
  return fields;
}

/** The MPEG-TS engine reports its download speed in kilobytes per second. */
export function mpegtsStatsFields(
  speedKBps: number | undefined,
  positionSeconds: number,
  droppedFrames: number | undefined,
): Partial<PlaybackStats> {
  const fields: Partial<PlaybackStats> = { droppedPackets: droppedFrames ?? 0 };
  if (typeof speedKBps !== "number" || !Number.isFinite(speedKBps)) return fields;
  const bandwidth = speedKBps * 1024 * 8;
  fields.bandwidth = bandwidth;
  fields.videoBitrate = Math.round(bandwidth);
  fields.audioBitrate = Math.round(bandwidth * 0.12);
  if (positionSeconds > 0) fields.bytesRead = Math.round(speedKBps * positionSeconds * 1024);
  return fields;
}

/** Frames decoded since the previous reading per second; the engine's own rate when that gives 0. */
export function framesPerSecond(
  previousDecoded: number,
  decoded: number,
  elapsedSeconds: number,
  engineFps: number | undefined,
): number {
  const measured = elapsedSeconds > 0 ? Math.round((decoded - previousDecoded) / elapsedSeconds) : 0;
  if (measured > 0) return measured;
  return engineFps && Number.isFinite(engineFps) ? Math.round(engineFps) : 0;
}

export interface BufferedRanges {
  length: number;
  end(index: number): number;
}

export function secondsBufferedAhead(buffered: BufferedRanges, position: number): number {
  if (buffered.length === 0) return 0;
  return Math.max(0, buffered.end(buffered.length - 1) - position);
}

export function resolutionClass(height: number): "UHD" | "FHD" | "HD" | "SD" {
  if (height >= 2160) return "UHD";
  if (height >= 1080) return "FHD";
  if (height >= 720) return "HD";
  return "SD";
}

/** Height of a "<width>x<height>" resolution text, 0 when there is none. */
export function heightOf(resolution: string): number {
  const height = Number(resolution.split("x")[1]);
  return Number.isFinite(height) ? height : 0;
}

export function megabits(bitsPerSecond: number): string {
  return (bitsPerSecond / 1_000_000).toFixed(1);
}

export function bandwidthBadge(bitsPerSecond: number): string {
  return `${megabits(bitsPerSecond)}M`;
}

export function bufferBadge(seconds: number): { text: string; low: boolean } {
  return { text: `${seconds.toFixed(1)}s`, low: seconds < 2 };
}

export function qualityLabel(level: LevelInfo): string {
  return `${level.height}p (${megabits(level.bitrate)} Mbps)`;
}
