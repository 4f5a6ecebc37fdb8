// Which address the web view itself should open for a stream. IPTV servers
// lack cross-origin headers, so their addresses go through the local relay.
import type { ChannelHttpOptions } from "./native-handover";
import { isLocalFileAddress } from "./stream-kind";

const IPTV_MARKERS = ["/live/", "/movie/", "/series/", "username=", "password="];

export function isRelayAddress(address: string): boolean {
  return address.includes("127.0.0.1") && address.includes("/stream?url=");
}

export function looksLikeIptvAddress(address: string): boolean {
  return IPTV_MARKERS.some((marker) => address.includes(marker));
}

const hasHeaders = (http: ChannelHttpOptions | undefined) => Boolean(http?.userAgent || http?.referer);

/** A channel that asks for its own headers goes through the relay too: only the relay can send them. */
export function needsRelay(address: string, http?: ChannelHttpOptions): boolean {
  return (
    !isLocalFileAddress(address) && !isRelayAddress(address) && (looksLikeIptvAddress(address) || hasHeaders(http))
  );
}

/**
 * The address to hand to the video element or the MPEG-TS engine. When the
 * relay cannot give an address (not started yet), the stream is tried
 * directly rather than not at all.
 */
export async function resolvePlaybackAddress(
  address: string,
  relayAddressFor: ((address: string, http?: ChannelHttpOptions) => Promise<string>) | null,
  http?: ChannelHttpOptions,
): Promise<string> {
  if (!relayAddressFor || !needsRelay(address, http)) return address;
  try {
    return await relayAddressFor(address, http);
  } catch (error) {
    console.warn("[Player] Relay unavailable, playing the address directly:", String(error));
    return address;
  }
}
