import { parentPort } from "node:worker_threads";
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
// parse-worker.ts
parentPort.on("message", async (text) => {
	parentPort.postMessage(await parseM3U(text));
});
export {};
