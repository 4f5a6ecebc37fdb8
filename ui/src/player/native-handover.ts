// Arguments of the external player hand-over. The external player gets the
// original address: it talks to the server itself and needs no relay.
import { FALLBACK_USER_AGENT } from "./messages";
import type { PlayerSettings, VideoFit } from "./player-settings";

export interface ChannelHttpOptions {
  userAgent?: string;
  referer?: string;
}

const filledText = (value: unknown): value is string => typeof value === "string" && value !== "";

/**
 * A channel's own request headers as a stored or handed-over record holds
 * them, or undefined when it has none: they travel with the channel into
 * favourites, the history, search results and every player.
 */
export function channelHttpOf(value: unknown): ChannelHttpOptions | undefined {
  if (!value || typeof value !== "object") return undefined;
  const { userAgent, referer } = value as Record<string, unknown>;
  if (!filledText(userAgent) && !filledText(referer)) return undefined;
  return { ...(filledText(userAgent) ? { userAgent } : {}), ...(filledText(referer) ? { referer } : {}) };
}

/** The `http` field of a record, present only when the channel has headers of its own. */
export function withChannelHttp(value: unknown): { http?: ChannelHttpOptions } {
  const http = channelHttpOf(value);
  return http ? { http } : {};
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
