// The data layer's modules for the end-to-end harness and the web-view
// benchmarks. Loaded only while WebDriver controls the page (the shell's
// automation mode), never in a user's session.
import { channelCache } from "./cache/channel-cache";
import { readLargeText, replaceRow } from "./cache/large-rows";
import {
  decipherList,
  encipherList,
  encipherListPieces,
  listToUtf8Parts,
  parseList,
  parseListPieces,
  stringifyList,
} from "./cache/list-codec";
import { base64Pieces, bytesFromBase64Pieces } from "../lib/base64";
import { decryptPieces, encryptParts } from "../lib/crypto/openssl-aes";
import { loadEpgForChannels } from "./guide/guide-store";
import { loadDatabase } from "./sql/sql-database";
import { m3uChannelRecords } from "./sources/records";
import { decodeUtf8Pieces, encodeUtf8 } from "../lib/utf8-slices";

declare global {
  interface Window {
    __KESTRO_DATA__?: unknown;
  }
}

window.__KESTRO_DATA__ = {
  channelCache,
  m3uChannelRecords,
  listCodec: {
    stringifyList,
    parseList,
    parseListPieces,
    listToUtf8Parts,
    encipherList,
    encipherListPieces,
    decipherList,
  },
  crypto: { encryptParts, decryptPieces, base64Pieces, bytesFromBase64Pieces },
  text: { encodeUtf8, decodeUtf8Pieces },
  sql: { loadDatabase, replaceRow, readLargeText },
  guide: { loadEpgForChannels },
};
