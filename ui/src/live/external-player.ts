// Handing a channel to the external player, with one retry in the HLS form
// when the player cannot demux the MPEG-TS form, and the system's own
// handler as the last resort.
import { channelHeaderArgs } from "../player/core-commands";
import type { ChannelHttpOptions } from "../player/native-handover";
import { isDemuxerFailure } from "./stream-address";

export interface ExternalPlayerDeps {
  play(options: Record<string, unknown>): Promise<unknown>;
  openAddress(address: string): Promise<unknown>;
}

export async function playChannelExternally(
  address: string,
  channel: { title: string; http?: ChannelHttpOptions },
  hlsAddress: string,
  deps: ExternalPlayerDeps,
): Promise<void> {
  // The channel's own user agent and referrer go with it: some servers refuse a stream without them.
  const headers = channelHeaderArgs(channel.http);
  const launch = (url: string) => deps.play({ url, title: channel.title, preferredPlayer: "mpv", ...headers });
  try {
    await launch(address);
    return;
  } catch (error) {
    const text = String(error);
    let failure: unknown = error;
    if (isDemuxerFailure(text) && hlsAddress !== address) {
      try {
        await launch(hlsAddress);
        return;
      } catch (retryError) {
        failure = retryError;
      }
    }
    console.error("Failed to open native player:", String(failure));
  }
  try {
    await deps.openAddress(address);
  } catch (error) {
    console.error("Failed to open native player:", String(error));
  }
}
