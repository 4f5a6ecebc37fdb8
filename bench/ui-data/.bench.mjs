import { createCipheriv, createDecipheriv, randomBytes } from "node:crypto";
import { existsSync, readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { dirname, resolve } from "node:path";
import { cpus, loadavg } from "node:os";
import { monitorEventLoopDelay } from "node:perf_hooks";
import { fileURLToPath } from "node:url";
import { Worker } from "node:worker_threads";
// ../../ui/src/data/yield-to-interface.ts
let channel = null;
const waiting = [];
const setImmediateFn = globalThis.setImmediate;
function yieldToInterface() {
	if (setImmediateFn) return new Promise((resolve) => setImmediateFn(resolve));
	if (typeof MessageChannel === "undefined") return new Promise((resolve) => setTimeout(resolve, 0));
	if (!channel) {
		channel = new MessageChannel();
		const port = channel.port1;
		port.onmessage = () => {
			waiting.shift()?.();
			if (waiting.length === 0) port.unref?.();
		};
	}
	channel.port1.ref?.();
	return new Promise((resolve) => {
		waiting.push(resolve);
		channel.port2.postMessage(null);
	});
}
// ../../ui/src/data/m3u/parse-m3u.ts
const LINES_PER_BATCH = 2e3;
function decodeOption(value) {
	try {
		return decodeURIComponent(value);
	} catch {
		return value;
	}
}
const isBlank = (c) => c === 32 || c === 9 || c === 13 || c === 11 || c === 12 || c === 160 || c === 65279;
const isNameChar = (c) => c >= 97 && c <= 122 || c >= 65 && c <= 90 || c >= 48 && c <= 57 || c === 45 || c === 95;
/** Whether text[from, to) is `lower` in any letter case (`lower` holds letters and "-" only). */
function sameName(text, from, to, lower) {
	if (to - from !== lower.length) return false;
	for (let i = 0; i < lower.length; i++) if ((text.charCodeAt(from + i) | 32) !== lower.charCodeAt(i)) return false;
	return true;
}
/** "#EXTINF:" or "#EXTINF :" in any letter case at `at`. */
function isExtinfAt(text, at, end) {
	if (end - at < 8 || !sameName(text, at + 1, at + 7, "extinf")) return false;
	const next = text.charCodeAt(at + 7);
	return next === 58 || next === 32 && text.charCodeAt(at + 8) === 58;
}
const ATTRIBUTE_NAMES = [
	"tvg-id",
	"tvg-name",
	"tvg-logo",
	"group-title"
];
function attributeName(text, from, to) {
	for (const name of ATTRIBUTE_NAMES) if (sameName(text, from, to, name)) return name;
	return null;
}
/**
* Reads the attributes (name, optional blanks, "=", optional blanks, a
* double-quoted value; names in any case) and the name after the last comma
* of the #EXTINF line text[start, end) into a new entry.
*/
function readExtinf(text, start, end, position) {
	const found = {};
	let at = text.indexOf("=", start);
	while (at >= 0 && at < end) {
		let nameEnd = at;
		while (nameEnd > start && isBlank(text.charCodeAt(nameEnd - 1))) nameEnd--;
		let nameStart = nameEnd;
		while (nameStart > start && isNameChar(text.charCodeAt(nameStart - 1))) nameStart--;
		let quote = at + 1;
		while (quote < end && isBlank(text.charCodeAt(quote))) quote++;
		if (nameStart < nameEnd && quote < end && text.charCodeAt(quote) === 34) {
			const close = text.indexOf("\"", quote + 1);
			if (close < 0 || close >= end) break;
			const name = attributeName(text, nameStart, nameEnd);
			if (name && found[name] === void 0) found[name] = text.slice(quote + 1, close);
			at = text.indexOf("=", close + 1);
		} else at = text.indexOf("=", at + 1);
	}
	const comma = text.lastIndexOf(",", end - 1);
	const name = comma >= start ? text.slice(comma + 1, end).trim() : "";
	const logo = found["tvg-logo"];
	const group = found["group-title"];
	return {
		id: String(position),
		name: name || found["tvg-name"] || `Channel ${position}`,
		tvgId: found["tvg-id"],
		tvgName: found["tvg-name"],
		tvgLogo: logo,
		logo,
		stream_icon: logo,
		group: group ? group : void 0,
		url: ""
	};
}
/** Applies a URL line ("address|User-Agent=…&Referer=…") to the entry. */
function applyUrlLine(entry, line) {
	const bar = line.indexOf("|");
	if (bar < 0) {
		entry.url = line;
		return;
	}
	entry.url = line.slice(0, bar).trim();
	let userAgent;
	let referer;
	for (const pair of line.slice(bar + 1).split("&")) {
		const [rawName, rawValue = ""] = pair.split("=");
		const name = rawName.trim().toLowerCase();
		if (name === "user-agent") userAgent = decodeOption(rawValue);
		else if (name === "referer") referer = decodeOption(rawValue);
	}
	if (userAgent !== void 0 || referer !== void 0) {
		entry.http = {};
		if (userAgent !== void 0) entry.http.userAgent = userAgent;
		if (referer !== void 0) entry.http.referer = referer;
	}
}
function validate(text) {
	if (!text) throw new Error("File is empty or could not be read");
	const start = text.search(/\S/);
	if (start < 0 || text.slice(start, start + 7).toUpperCase() !== "#EXTM3U") throw new Error("Invalid M3U file format - missing #EXTM3U header");
}
async function parseM3U(text, onProgress) {
	validate(text);
	onProgress?.("Preparing parser...");
	await yieldToInterface();
	const channels = [];
	const groups = [];
	const seenGroups = /* @__PURE__ */ new Set();
	let current = null;
	let extinfCount = 0;
	let lineCount = 0;
	let position = 0;
	const length = text.length;
	while (position <= length) {
		let end = text.indexOf("\n", position);
		if (end < 0) end = length;
		let first = position;
		let last = end;
		position = end + 1;
		while (first < last && isBlank(text.charCodeAt(first))) first++;
		while (last > first && isBlank(text.charCodeAt(last - 1))) last--;
		lineCount++;
		if (lineCount % LINES_PER_BATCH === 0) {
			onProgress?.(`Parsed ${lineCount.toLocaleString("en-US")} lines...`);
			await yieldToInterface();
		}
		if (first === last) continue;
		if (text.charCodeAt(first) === 35) {
			if (isExtinfAt(text, first, last)) current = readExtinf(text, first, last, ++extinfCount);
			continue;
		}
		if (!current) continue;
		applyUrlLine(current, text.slice(first, last));
		if (current.url) {
			channels.push(current);
			if (current.group && !seenGroups.has(current.group)) {
				seenGroups.add(current.group);
				groups.push(current.group);
			}
		}
		current = null;
	}
	onProgress?.(`Found ${channels.length} Channels`);
	return {
		channels,
		groups
	};
}
// ../../ui/src/data/sources/records.ts
/**
* M3U entries as cached channel records. With `idsFromEntries` the stream id
* is the entry's own id read as a whole number (used when a source came
* through an Xtream account), else its position.
*/
function m3uChannelRecords(entries, loadedAt, idsFromEntries = false) {
	const added = loadedAt.toISOString();
	return entries.map((entry, index) => {
		const position = index + 1;
		const parsedId = Number.parseInt(entry.id, 10);
		const tvgId = entry.tvgId ?? "";
		const group = entry.group || "General";
		return {
			num: position,
			name: entry.name,
			stream_type: "live",
			stream_id: idsFromEntries && Number.isFinite(parsedId) ? parsedId : position,
			stream_icon: entry.logo || entry.tvgLogo || "",
			epg_channel_id: tvgId && !tvgId.startsWith("dummy-") ? tvgId : entry.name,
			added,
			category_id: group,
			category_name: group,
			direct_source: entry.url
		};
	});
}
// ../../ui/src/config/build-settings.ts
function buildEnv() {
	return import.meta.env ?? {};
}
function setting(name, fallback, length) {
	const value = buildEnv()[name] ?? fallback;
	if (value.length !== length) throw new Error(`Build setting ${name} must be ${length} characters long`);
	return value;
}
setting("VITE_STORAGE_SALT", "bTpYJudDMS2QVggC4", 17);
buildEnv().VITE_APP_IDENTITY;
/** Passphrase of the channel cache rows (channels, movies, series). */
const CHANNEL_CACHE_PASSPHRASE = setting("VITE_CHANNEL_CACHE_PASSPHRASE", "TR59ptY9aAtBAdovUgFKBfx7Pf2hGGbGyPX", 35);
setting("VITE_CONTENT_CACHE_PASSPHRASE", "gLpPNrjYefYeqZEqgHvapFZeLP3KLXHFCd", 34);
setting("VITE_GUIDE_CACHE_PASSPHRASE", "TCeuF5NiZXsgdbfzYjgk5TxEmv3NNr", 30);
// ../../ui/src/bridge/invoke.ts
const COMMAND_BASE = "ipc://localhost/";
async function invoke(name, args = {}) {
	let response;
	try {
		response = await fetch(COMMAND_BASE + encodeURIComponent(name), {
			method: "POST",
			body: JSON.stringify(args)
		});
	} catch (error) {
		throw `command ${name} could not reach the core: ${String(error)}`;
	}
	if (!response.ok) throw await response.text();
	if ((response.headers.get("Content-Type") ?? "").startsWith("application/octet-stream")) return new Uint8Array(await response.arrayBuffer());
	return await response.json();
}
// ../../ui/src/bridge/shell-environment.ts
/** True when the page runs inside the desktop shell (not a plain browser). */
function isInShell() {
	return typeof window !== "undefined" && window.__KESTRO_SHELL__ !== void 0;
}
// ../../ui/src/data/sql/sql-database.ts
/** Failures of the facility arrive as texts; make them errors with that text. */
function asError(failure) {
	return failure instanceof Error ? failure : new Error(String(failure));
}
async function call(command, args) {
	try {
		return await invoke(command, args);
	} catch (failure) {
		throw asError(failure);
	}
}
async function loadDatabase(name) {
	const handle = await call("plugin:sql|load", { db: name });
	const db = typeof handle === "string" && handle ? handle : name;
	return {
		name: db,
		async execute(query, values = []) {
			const [rowsAffected, lastInsertId] = await call("plugin:sql|execute", {
				db,
				query,
				values
			});
			return {
				rowsAffected,
				lastInsertId
			};
		},
		select: (query, values = []) => call("plugin:sql|select", {
			db,
			query,
			values
		}),
		close: () => call("plugin:sql|close", { db })
	};
}
// ../../ui/src/data/cache/availability.ts
const SQLITE_DISABLED = "SQLite disabled in dev mode - use production build for persistent cache";
function cacheAvailableAt(location, inShell) {
	if (!inShell) return false;
	if (location.protocol === "app:" || location.protocol === "https:") return true;
	return location.hostname !== "localhost" && location.hostname !== "127.0.0.1";
}
function isCacheAvailable() {
	return typeof window !== "undefined" && cacheAvailableAt(window.location, isInShell());
}
function errorMessage(error) {
	return error instanceof Error ? error.message : String(error);
}
// ../../ui/src/data/crypto/base64.ts
const nodeBuffer = globalThis.Buffer;
const CHUNK = 32768;
function bytesToBase64(bytes) {
	const native = bytes.toBase64;
	if (typeof native === "function") return native.call(bytes);
	if (nodeBuffer) return nodeBuffer.from(bytes.buffer, bytes.byteOffset, bytes.byteLength).toString("base64");
	const parts = [];
	for (let i = 0; i < bytes.length; i += CHUNK) parts.push(String.fromCharCode.apply(null, bytes.subarray(i, i + CHUNK)));
	return btoa(parts.join(""));
}
/** Decodes Base64 (line breaks allowed); throws on text that is not Base64. */
function base64ToBytes(text) {
	const clean = /\s/.test(text) ? text.replace(/\s/g, "") : text;
	const native = Uint8Array.fromBase64;
	if (typeof native === "function") return native(clean);
	if (nodeBuffer) return new Uint8Array(nodeBuffer.from(clean, "base64"));
	const binary = atob(clean);
	const bytes = new Uint8Array(binary.length);
	for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
	return bytes;
}
// ../../ui/src/data/crypto/md5.ts
const SHIFTS = [
	7,
	12,
	17,
	22,
	7,
	12,
	17,
	22,
	7,
	12,
	17,
	22,
	7,
	12,
	17,
	22,
	5,
	9,
	14,
	20,
	5,
	9,
	14,
	20,
	5,
	9,
	14,
	20,
	5,
	9,
	14,
	20,
	4,
	11,
	16,
	23,
	4,
	11,
	16,
	23,
	4,
	11,
	16,
	23,
	4,
	11,
	16,
	23,
	6,
	10,
	15,
	21,
	6,
	10,
	15,
	21,
	6,
	10,
	15,
	21,
	6,
	10,
	15,
	21
];
const CONSTANTS = Array.from({ length: 64 }, (_, i) => Math.floor(Math.abs(Math.sin(i + 1)) * 2 ** 32) >>> 0);
function md5(input) {
	const bitLength = input.length * 8;
	const paddedLength = (input.length + 8 >> 6) + 1 << 6;
	const bytes = new Uint8Array(paddedLength);
	bytes.set(input);
	bytes[input.length] = 128;
	const view = new DataView(bytes.buffer);
	view.setUint32(paddedLength - 8, bitLength >>> 0, true);
	view.setUint32(paddedLength - 4, Math.floor(bitLength / 2 ** 32), true);
	let a0 = 0x67452301;
	let b0 = 0xefcdab89;
	let c0 = 0x98badcfe;
	let d0 = 271733878;
	const words = /* @__PURE__ */ new Uint32Array(16);
	for (let offset = 0; offset < paddedLength; offset += 64) {
		for (let i = 0; i < 16; i++) words[i] = view.getUint32(offset + i * 4, true);
		let a = a0;
		let b = b0;
		let c = c0;
		let d = d0;
		for (let i = 0; i < 64; i++) {
			let f;
			let g;
			if (i < 16) {
				f = b & c | ~b & d;
				g = i;
			} else if (i < 32) {
				f = d & b | ~d & c;
				g = (5 * i + 1) % 16;
			} else if (i < 48) {
				f = b ^ c ^ d;
				g = (3 * i + 5) % 16;
			} else {
				f = c ^ (b | ~d);
				g = 7 * i % 16;
			}
			const sum = a + f + CONSTANTS[i] + words[g] >>> 0;
			a = d;
			d = c;
			c = b;
			b = b + (sum << SHIFTS[i] | sum >>> 32 - SHIFTS[i]) >>> 0;
		}
		a0 = a0 + a >>> 0;
		b0 = b0 + b >>> 0;
		c0 = c0 + c >>> 0;
		d0 = d0 + d >>> 0;
	}
	const out = /* @__PURE__ */ new Uint8Array(16);
	const outView = new DataView(out.buffer);
	[
		a0,
		b0,
		c0,
		d0
	].forEach((word, i) => outView.setUint32(i * 4, word, true));
	return out;
}
// ../../ui/src/data/crypto/openssl-aes.ts
const MAGIC = new TextEncoder().encode("Salted__");
const SALT_LENGTH = 8;
function concat(...parts) {
	const out = new Uint8Array(parts.reduce((sum, part) => sum + part.length, 0));
	let offset = 0;
	for (const part of parts) {
		out.set(part, offset);
		offset += part.length;
	}
	return out;
}
/** EVP_BytesToKey with MD5 and one round: 32 key bytes then 16 IV bytes. */
function deriveKeyAndIv(passphrase, salt) {
	const secret = concat(new TextEncoder().encode(passphrase), salt);
	let derived = /* @__PURE__ */ new Uint8Array(0);
	let block = /* @__PURE__ */ new Uint8Array(0);
	while (derived.length < 48) {
		block = md5(concat(block, secret));
		derived = concat(derived, block);
	}
	return {
		key: derived.slice(0, 32),
		iv: derived.slice(32, 48)
	};
}
async function importKey(key, usage) {
	return crypto.subtle.importKey("raw", key, "AES-CBC", false, [usage]);
}
async function encryptBytes(plain, passphrase) {
	const salt = crypto.getRandomValues(new Uint8Array(SALT_LENGTH));
	const { key, iv } = deriveKeyAndIv(passphrase, salt);
	const cipher = await crypto.subtle.encrypt({
		name: "AES-CBC",
		iv
	}, await importKey(key, "encrypt"), plain);
	return bytesToBase64(concat(MAGIC, salt, new Uint8Array(cipher)));
}
/** Throws when the text is not in the salted format or the passphrase is wrong. */
async function decryptBytes(encoded, passphrase) {
	const data = base64ToBytes(encoded);
	if (data.length < 32 || !MAGIC.every((byte, i) => data[i] === byte)) throw new Error("not in the salted format");
	const { key, iv } = deriveKeyAndIv(passphrase, data.subarray(8, 16));
	const plain = await crypto.subtle.decrypt({
		name: "AES-CBC",
		iv
	}, await importKey(key, "decrypt"), data.subarray(16));
	return new Uint8Array(plain);
}
async function encryptText(text, passphrase) {
	return encryptBytes(new TextEncoder().encode(text), passphrase);
}
async function decryptText(encoded, passphrase) {
	return new TextDecoder("utf-8", { fatal: true }).decode(await decryptBytes(encoded, passphrase));
}
// ../../ui/src/data/cache/list-codec.ts
const ITEMS_PER_SLICE = 5e3;
const CHARS_PER_SLICE = 1e6;
async function stringifyList(list) {
	if (list.length <= ITEMS_PER_SLICE) return JSON.stringify(list);
	const parts = [];
	for (let start = 0; start < list.length; start += ITEMS_PER_SLICE) {
		parts.push(JSON.stringify(list.slice(start, start + ITEMS_PER_SLICE)).slice(1, -1));
		await yieldToInterface();
	}
	return `[${parts.join(",")}]`;
}
/**
* The first comma between top-level items of the JSON array at or after
* `minimum`, scanning from `from` (which lies between two items); `close`
* when there is none.
*/
function nextCut(json, from, minimum, close) {
	let depth = 1;
	let inString = false;
	for (let i = from; i < close; i++) {
		const c = json.charCodeAt(i);
		if (inString) {
			if (c === 92) i++;
			else if (c === 34) inString = false;
		} else if (c === 34) inString = true;
		else if (c === 91 || c === 123) depth++;
		else if (c === 93 || c === 125) depth--;
		else if (c === 44 && depth === 1 && i >= minimum) return i;
	}
	return close;
}
async function parseList(json) {
	if (json.length <= CHARS_PER_SLICE) {
		const value = JSON.parse(json);
		if (!Array.isArray(value)) throw new Error("cached value is not a list");
		return value;
	}
	const open = json.indexOf("[");
	const close = json.lastIndexOf("]");
	if (open < 0 || close < open || json.slice(0, open).trim() || json.slice(close + 1).trim()) throw new Error("cached value is not a list");
	const out = [];
	let start = open + 1;
	while (start <= close) {
		const end = nextCut(json, start, start + CHARS_PER_SLICE, close);
		const items = JSON.parse(`[${json.slice(start, end)}]`);
		for (const item of items) out.push(item);
		start = end + 1;
		await yieldToInterface();
	}
	return out;
}
async function encipherList(list, passphrase) {
	return encryptText(await stringifyList(list), passphrase);
}
async function decipherList(encoded, passphrase) {
	return parseList(await decryptText(encoded, passphrase));
}
// ../../ui/src/data/cache/channel-cache.ts
const CHANNEL_DB = "sqlite:zozedivure_epg.db";
const TAG = "[Channel SQLite]";
const COUNT_COLUMN = {
	channels: "channel_count",
	movies: "movie_count",
	series: "series_count"
};
const SCHEMA = [...Object.keys(COUNT_COLUMN).map((kind) => `CREATE TABLE IF NOT EXISTS ${kind} (
      playlist_id TEXT PRIMARY KEY,
      encrypted_data TEXT NOT NULL,
      ${COUNT_COLUMN[kind]} INTEGER NOT NULL,
      cached_at INTEGER NOT NULL
    )`), "CREATE INDEX IF NOT EXISTS idx_channels_playlist ON channels(playlist_id)"];
async function open() {
	if (!isCacheAvailable()) throw new Error(SQLITE_DISABLED);
	const db = await loadDatabase(CHANNEL_DB);
	for (const statement of SCHEMA) await db.execute(statement);
	return db;
}
const isUnavailable = (error) => errorMessage(error) === SQLITE_DISABLED;
async function saveList(kind, playlistId, list) {
	const db = await open();
	const count = COUNT_COLUMN[kind];
	const encrypted = await encipherList(list, CHANNEL_CACHE_PASSPHRASE);
	await db.execute(`INSERT OR REPLACE INTO ${kind} (playlist_id, encrypted_data, ${count}, cached_at) VALUES ($1, $2, $3, $4)`, [
		playlistId,
		encrypted,
		list.length,
		Date.now()
	]);
	const rows = await db.select(`SELECT ${count} FROM ${kind} WHERE playlist_id = $1`, [playlistId]);
	console.log(`${TAG} Saved ${kind} for playlist ${playlistId}: ${rows[0]?.[count] ?? 0} items`);
}
async function loadList(kind, playlistId) {
	try {
		const db = await open();
		const count = COUNT_COLUMN[kind];
		const row = (await db.select(`SELECT encrypted_data, cached_at, ${count} FROM ${kind} WHERE playlist_id = $1`, [playlistId]))[0];
		if (!row) return null;
		const ageMinutes = Math.max(0, Math.floor((Date.now() - Number(row.cached_at)) / 6e4));
		console.log(`${TAG} Loading ${row[count]} ${kind} for playlist ${playlistId}, cached ${Math.floor(ageMinutes / 60)}h ${ageMinutes % 60}m ago`);
		try {
			return await decipherList(row.encrypted_data, CHANNEL_CACHE_PASSPHRASE);
		} catch (error) {
			console.error(`${TAG} Decryption failed:`, error);
			return null;
		}
	} catch (error) {
		if (isUnavailable(error)) console.log(`${TAG} ${SQLITE_DISABLED}`);
		else console.error(`${TAG} Failed to load ${kind}:`, error);
		return null;
	}
}
const channelCache = {
	/** Rethrows every failure except the development-mode unavailability. */
	async saveChannels(playlistId, channels) {
		try {
			await saveList("channels", playlistId, channels);
		} catch (error) {
			if (isUnavailable(error)) {
				console.log(`${TAG} ${SQLITE_DISABLED}`);
				return;
			}
			const e = error instanceof Error ? error : new Error(String(error));
			console.error(`${TAG} ❌ SAVE FAILED AT:`, e.message, e.stack, JSON.stringify(error));
			throw e;
		}
	},
	loadChannels: (playlistId) => loadList("channels", playlistId),
	async saveMovies(playlistId, movies) {
		try {
			await saveList("movies", playlistId, movies);
		} catch (error) {
			console.error(`${TAG} Failed to save movies:`, error);
		}
	},
	loadMovies: (playlistId) => loadList("movies", playlistId),
	async saveSeries(playlistId, series) {
		try {
			await saveList("series", playlistId, series);
		} catch (error) {
			console.error(`${TAG} Failed to save series:`, error);
		}
	},
	loadSeries: (playlistId) => loadList("series", playlistId),
	async deletePlaylist(playlistId) {
		try {
			const db = await open();
			for (const kind of Object.keys(COUNT_COLUMN)) await db.execute(`DELETE FROM ${kind} WHERE playlist_id = $1`, [playlistId]);
			console.log(`${TAG} Deleted cached content of playlist ${playlistId}`);
		} catch (error) {
			console.error(`${TAG} Failed to delete playlist:`, error);
		}
	},
	async clearAll() {
		try {
			const db = await open();
			for (const kind of Object.keys(COUNT_COLUMN)) await db.execute(`DELETE FROM ${kind}`);
			console.log(`${TAG} Cleared all cached content`);
		} catch (error) {
			console.error(`${TAG} Failed to clear cache:`, error);
		}
	}
};
// bench.ts
const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(here, "../..");
const peerParser = createRequire(resolve(root, "bench/ui-data/package.json"))("iptv-playlist-parser");
const ENTRIES = Number(process.env.ENTRIES ?? 1e5);
const RUNS = Number(process.env.RUNS ?? 3);
function syntheticPlaylist(count) {
	const lines = ["#EXTM3U x-tvg-url=\"https://guide.example.net/epg.xml.gz\""];
	for (let i = 1; i <= count; i++) {
		const group = `Group ${i % 120}`;
		lines.push(`#EXTINF:-1 tvg-id="channel${i}.example" tvg-name="Channel ${i} HD" tvg-logo="https://logos.example.net/channels/${i}.png" group-title="${group}",Channel ${i} HD`);
		if (i % 20 === 0) lines.push("#EXTVLCOPT:http-user-agent=Mozilla/5.0");
		lines.push(i % 25 === 0 ? `http://provider.example.net:8080/live/user/pass/${i}.m3u8|User-Agent=Mozilla%2F5.0&Referer=https%3A%2F%2Fexample.net%2F` : `http://provider.example.net:8080/live/user/pass/${i}.ts`);
	}
	return lines.join("\n") + "\n";
}
async function measure(work) {
	const histogram = monitorEventLoopDelay({ resolution: 1 });
	histogram.enable();
	await new Promise((r) => setTimeout(r, 5));
	const start = performance.now();
	const cpu = process.cpuUsage();
	await work();
	const ms = performance.now() - start;
	const used = process.cpuUsage(cpu);
	const cpuMs = (used.user + used.system) / 1e3;
	await new Promise((r) => setTimeout(r, 5));
	histogram.disable();
	return {
		ms,
		cpuMs,
		longestTaskMs: histogram.max / 1e6
	};
}
async function best(work) {
	const results = [];
	for (let i = 0; i < RUNS; i++) results.push(await measure(work));
	results.sort((a, b) => a.ms - b.ms);
	return {
		ms: results[0].ms,
		cpuMs: Math.min(...results.map((r) => r.cpuMs)),
		longestTaskMs: Math.max(...results.map((r) => r.longestTaskMs))
	};
}
const mb = (text) => Buffer.byteLength(text) / 1048576;
const row = (name, m, extra = "") => console.log(`${name.padEnd(46)} ${m.ms.toFixed(0).padStart(7)} ms wall ${m.cpuMs.toFixed(0).padStart(7)} ms cpu   longest task ${m.longestTaskMs.toFixed(0).padStart(5)} ms   ${extra}`);
function installShell() {
	const g = globalThis;
	g.window = globalThis;
	g.location = {
		protocol: "app:",
		hostname: "localhost"
	};
	g.__KESTRO_SHELL__ = {
		platform: "bench",
		listen: () => () => {},
		emit: () => {}
	};
}
async function main() {
	console.log(`Node ${process.version}, ${ENTRIES.toLocaleString("en-US")} entries, best of ${RUNS}`);
	console.log(`load average ${loadavg().map((l) => l.toFixed(2)).join(" ")} on ${cpus().length} cores\n`);
	const synthetic = syntheticPlaylist(ENTRIES);
	const sample = ["../shared/data", "../../shared/data"].map((base) => resolve(root, base, "m3u/free-tv-playlist.m3u8")).find((path) => existsSync(path));
	const real = readFileSync(sample, "utf8");
	for (const [label, text] of [[`synthetic playlist (${mb(synthetic).toFixed(1)} MB)`, synthetic], [`real-world sample (${mb(real).toFixed(2)} MB)`, real]]) {
		console.log(label);
		let ours = 0;
		let theirs = 0;
		const a = await best(async () => ours = (await parseM3U(text)).channels.length);
		const b = await best(() => theirs = peerParser.parse(text).items.length);
		row("  parseM3U (yields every 2,000 lines)", a, `${(mb(text) / (a.ms / 1e3)).toFixed(0)} MB/s, ${ours} entries`);
		const parser = new Worker(resolve(here, ".parse-worker.mjs"));
		let viaWorker = 0;
		const w = await best(() => new Promise((done) => {
			parser.once("message", (result) => {
				viaWorker = result.channels.length;
				done();
			});
			parser.postMessage(text);
		}));
		await parser.terminate();
		row("  parseM3U on a worker, result sent back", w, `${(mb(text) / (w.ms / 1e3)).toFixed(0)} MB/s, ${viaWorker} entries`);
		row("  iptv-playlist-parser 0.15.2 parse()", b, `${(mb(text) / (b.ms / 1e3)).toFixed(0)} MB/s, ${theirs} entries`);
		console.log(`  speed-up of parseM3U: ${(b.ms / a.ms).toFixed(1)}x by wall time, ${(b.cpuMs / a.cpuMs).toFixed(1)}x by cpu time\n`);
	}
	installShell();
	const worker = new Worker(resolve(here, ".sql-worker.mjs"), { workerData: { root } });
	const pending = /* @__PURE__ */ new Map();
	let nextId = 0;
	worker.on("message", (reply) => pending.get(reply.id)?.(reply));
	globalThis.fetch = (async (input, init) => {
		const name = decodeURIComponent(String(input).slice(16));
		const id = nextId++;
		const reply = await new Promise((done) => {
			pending.set(id, done);
			worker.postMessage({
				id,
				name,
				body: String(init?.body ?? "{}")
			});
		});
		pending.delete(id);
		return {
			ok: reply.ok,
			headers: new Headers({ "Content-Type": "application/json" }),
			json: async () => JSON.parse(reply.text),
			text: async () => reply.text
		};
	});
	const channels = m3uChannelRecords((await parseM3U(synthetic)).channels, /* @__PURE__ */ new Date());
	console.log(`channel cache, ${channels.length.toLocaleString("en-US")} channels (${mb(JSON.stringify(channels)).toFixed(1)} MB of JSON)`);
	const origLog = console.log;
	console.log = () => {};
	let loaded = 0;
	const save = await best(() => channelCache.saveChannels("bench", channels));
	const load = await best(async () => loaded = (await channelCache.loadChannels("bench"))?.length ?? 0);
	console.log = origLog;
	row("  saveChannels (slices + WebCrypto + SQL)", save);
	row("  loadChannels (SQL + WebCrypto + slices)", load, `${loaded} channels`);
	const key = randomBytes(32);
	const iv = randomBytes(16);
	let plainBack = 0;
	const peer = await best(() => {
		const c = createCipheriv("aes-256-cbc", key, iv);
		const sealed = Buffer.concat([c.update(JSON.stringify(channels), "utf8"), c.final()]).toString("base64");
		const d = createDecipheriv("aes-256-cbc", key, iv);
		plainBack = JSON.parse(Buffer.concat([d.update(Buffer.from(sealed, "base64")), d.final()]).toString("utf8")).length;
	});
	row("  peer: JSON + node:crypto AES, sync, no SQL", peer, `${plainBack} channels (save and load together)`);
	await worker.terminate();
}
main().catch((error) => {
	console.error(error);
	process.exit(1);
});
export {};
