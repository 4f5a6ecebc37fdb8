// The core commands the player uses.
import { invoke } from "../bridge";

/** The local relay's address for an upstream stream address. */
export function relayAddressFor(originalUrl: string): Promise<string> {
  return invoke<string>("get_proxy_url", { originalUrl });
}

export function playInNativePlayer(options: Record<string, unknown>): Promise<string> {
  return invoke<string>("play_in_native_player", options);
}
