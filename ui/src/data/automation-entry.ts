// The data layer's modules for the end-to-end harness and the web-view
// benchmarks. Loaded only while WebDriver controls the page (the shell's
// automation mode), never in a user's session.
import { channelCache } from "./cache/channel-cache";
import { decipherList, encipherList, parseList, stringifyList } from "./cache/list-codec";
import { base64ToBytes, bytesToBase64 } from "./crypto/base64";
import { decryptBytes, encryptBytes } from "./crypto/openssl-aes";
import { parseM3U } from "./m3u/parse-m3u";
import { m3uChannelRecords } from "./sources/records";

declare global {
  interface Window {
    __KESTRO_DATA__?: unknown;
  }
}

window.__KESTRO_DATA__ = {
  channelCache,
  parseM3U,
  m3uChannelRecords,
  listCodec: { stringifyList, parseList, encipherList, decipherList },
  crypto: { encryptBytes, decryptBytes, bytesToBase64, base64ToBytes },
};
