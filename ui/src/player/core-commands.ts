// The core commands the player uses.
import { invoke } from "../bridge";
import { relay } from "../shell";
import { mediaHandedOver } from "./media-session";
import type { ChannelHttpOptions } from "./native-handover";

/** A channel's own request headers as command arguments (only those it has). */
export function channelHeaderArgs(http: ChannelHttpOptions | undefined): Record<string, string> {
  const args: Record<string, string> = {};
  if (http?.userAgent) args.userAgent = http.userAgent;
  if (http?.referer) args.referer = http.referer;
  return args;
}

/** The local relay's address for an upstream stream address, with the channel's own headers. */
export function relayAddressFor(originalUrl: string, http?: ChannelHttpOptions): Promise<string> {
  return relay.addressFor(originalUrl, channelHeaderArgs(http));
}

export function playInNativePlayer(options: Record<string, unknown>): Promise<string> {
  mediaHandedOver();
  return invoke<string>("play_in_native_player", options);
}

export function stopNativePlayer(): Promise<unknown> {
  return invoke("stop_native_player");
}

/**
 * The commands the core sends to mpv for the page; it builds mpv's message
 * itself and refuses any other.
 */
export type MpvCommand =
  | { command: "seek"; seconds: number; mode?: "relative" | "absolute" }
  /** Absent `paused` toggles. */
  | { command: "pause"; paused?: boolean }
  | { command: "volume"; level: number }
  /** Absent `track` cycles through the tracks; subtitle track 0 is none. */
  | { command: "audio" | "subtitles"; track?: number }
  | { command: "quit" };

/** Sends one command to the external mpv; a failure is only logged. */
export function sendMpvCommand(command: MpvCommand): void {
  invoke("send_mpv_command", { ...command }).catch((error) => console.error("[MPV Command] ❌ Failed:", String(error)));
}
