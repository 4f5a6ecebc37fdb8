// Arguments of the external player hand-over. The external player gets the
// original address: it talks to the server itself and needs no relay.
import { FALLBACK_USER_AGENT } from "./messages";
import type { PlayerSettings, VideoFit } from "./player-settings";

export interface ChannelHttpOptions {
  userAgent?: string;
  referer?: string;
}

export function nativePlayerArgs(
  source: string,
  title: string | undefined,
  settings: PlayerSettings,
  fit: VideoFit,
  channel: ChannelHttpOptions | undefined,
): Record<string, unknown> {
  const args: Record<string, unknown> = {
    url: source,
    title: title || "Live Stream",
    preferredPlayer: settings.defaultPlayer,
    hardwareAcceleration: settings.hardwareAcceleration,
    bufferSize: Math.max(0, Math.round(Number(settings.bufferSize) || 0)),
    aspectRatio: fit,
    mpvExtraArgs: settings.mpvExtraArgs ?? "",
    volumeOnStart: Math.round(Number(settings.volumeOnStart) || 0),
    useStreamCaching: settings.useStreamCaching,
    userAgent: channel?.userAgent || settings.userAgent || FALLBACK_USER_AGENT,
  };
  if (channel?.referer) args.referer = channel.referer;
  return args;
}
