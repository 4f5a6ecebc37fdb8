// Which address plays a channel, and its HLS form for external players that
// cannot demux the MPEG-TS form.
import type { LiveChannel } from "./live-channel";

/** Provider hosts whose live streams play better as HLS (besides any host containing "iptv"). */
export const HLS_PROVIDER_HOSTS: readonly string[] = [];

export function liveStreamFormat(
  server: string | undefined,
  hlsHosts: readonly string[] = HLS_PROVIDER_HOSTS,
): "m3u8" | "ts" {
  const low = (server ?? "").toLowerCase();
  return low.includes("iptv") || hlsHosts.some((host) => host && low.includes(host.toLowerCase())) ? "m3u8" : "ts";
}

export type LiveUrlBuilder = (streamId: string | number, format: "ts" | "m3u8") => string;

export function channelStreamAddress(
  channel: LiveChannel,
  xtream: { server?: string; build: LiveUrlBuilder } | null,
): string {
  if (channel.url) return channel.url;
  if (xtream && channel.streamId !== undefined && channel.streamId !== "") {
    return xtream.build(channel.streamId, liveStreamFormat(xtream.server));
  }
  return "";
}

export function isDemuxerFailure(errorText: string): boolean {
  return ["sync_byte", "TSDemuxer", "demux"].some((marker) => errorText.includes(marker));
}

/** The address with its ".ts" ending (before any "?" or "#") turned into ".m3u8". */
export function hlsFormOf(address: string): string {
  return address.replace(/\.ts(?=$|[?#])/, ".m3u8");
}
