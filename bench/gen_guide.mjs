// Writes XMLTV guides shaped like real ones, for the guide benchmarks and the
// fake panel: many channels, 7 days from yesterday, titles in several
// languages, descriptions with entities and CDATA, credits, categories,
// icons, offsets with and without the blank, both attribute orders.
//   node bench/gen_guide.mjs <folder> <megabytes>...   -> guide_<mb>mb.xml
import { createWriteStream } from "node:fs";
import { join } from "node:path";

let seed = 7;
const random = () => ((seed = (seed * 1103515245 + 12345) & 0x7fffffff) / 0x7fffffff);
const pick = (list) => list[Math.floor(random() * list.length)];

const WORDS = ["news", "world", "live", "sport", "match", "night", "morning", "show", "story", "report", "final", "journey"];
const TITLES = {
  en: () => `${pick(WORDS)} ${pick(WORDS)} &amp; ${pick(WORDS)}`,
  de: () => `Nachrichten für ${pick(WORDS)}`,
  pl: () => `Wiadomości z Łodzi ${pick(WORDS)}`,
  ru: () => `Новости ${pick(WORDS)}`,
  ar: () => `أخبار ${pick(WORDS)}`,
};
const LANGS = Object.keys(TITLES);
const stamp = (ms, withBlank) => {
  const d = new Date(ms);
  const p = (n, w = 2) => String(n).padStart(w, "0");
  const t = `${d.getUTCFullYear()}${p(d.getUTCMonth() + 1)}${p(d.getUTCDate())}${p(d.getUTCHours())}${p(d.getUTCMinutes())}00`;
  return withBlank ? `${t} +0000` : `${t}+0000`;
};

function programme(channel, start, stop, i) {
  const order = i % 3 === 0;
  const s = stamp(start, i % 2 === 0);
  const e = stamp(stop, i % 2 === 0);
  const open = order
    ? `<programme channel="${channel}" start="${s}" stop="${e}">`
    : `<programme start="${s}" stop="${e}" channel="${channel}">`;
  const langs = [pick(LANGS), "en", pick(LANGS)].slice(0, 1 + Math.floor(random() * 3));
  const titles = langs.map((l) => `    <title lang="${l}">${TITLES[l]()}</title>\n`).join("");
  const desc =
    i % 5 === 0
      ? `    <desc lang="en"><![CDATA[${pick(WORDS)} <live> & ${pick(WORDS)}, episode ${i}.]]></desc>\n`
      : `    <desc lang="en">The ${pick(WORDS)} &amp; ${pick(WORDS)} of &quot;${pick(WORDS)}&quot;: a ${pick(WORDS)} ${pick(WORDS)} about ${pick(WORDS)} and ${pick(WORDS)}, with ${pick(WORDS)} guests.</desc>\n`;
  return (
    `  ${open}\n${titles}${desc}` +
    `    <credits><director>Ann ${pick(WORDS)}</director><actor role="host">Bo ${pick(WORDS)}</actor></credits>\n` +
    `    <category lang="en">${pick(WORDS)}</category>\n` +
    `    <icon src="http://img.example.com/p/${i}.jpg" width="320" height="180" />\n` +
    `    <episode-num system="xmltv_ns">1.${i % 20}.</episode-num>\n` +
    `  </programme>\n`
  );
}

async function write(path, megabytes) {
  const out = createWriteStream(path);
  const target = megabytes * 1024 * 1024;
  let written = 0;
  const put = (text) => {
    written += Buffer.byteLength(text);
    return out.write(text) ? null : new Promise((done) => out.once("drain", done));
  };
  await put(`<?xml version="1.0" encoding="UTF-8"?>\n<!DOCTYPE tv SYSTEM "xmltv.dtd">\n<tv generator-info-name="kestro-bench">\n`);
  const perChannel = 7 * 24 * 2 * 720; // about 7 days of half-hour programmes of ~720 bytes
  const channels = Math.max(1, Math.round(target / perChannel));
  const ids = Array.from({ length: channels }, (_, c) => `chan${c}.${pick(["uk", "us", "de", "fr"])}`);
  for (let c = 0; c < channels; c++) {
    await put(`  <channel id="${ids[c]}"><display-name lang="en">Channel ${c} ${pick(WORDS)}</display-name><icon src="http://img.example.com/c/${c}.png" /></channel>\n`);
  }
  const start = Math.floor(Date.now() / 3600000) * 3600000 - 24 * 3600000;
  for (let c = 0; written < target; c = (c + 1) % channels) {
    // One day of one channel at a time, so channels interleave as real guides do.
    const day = Math.floor(written / (target / 7)) % 7;
    let t = start + day * 24 * 3600000;
    for (let i = 0; i < 48; i++, t += 1800000) {
      const p = put(programme(ids[c], t, t + 1800000, i));
      if (p) await p;
    }
  }
  await put(`</tv>\n`);
  out.end();
  await new Promise((done) => out.on("finish", done));
  console.log(`${path}: ${(written / 1048576).toFixed(1)} MB, ${channels} channels`);
}

const [folder, ...sizes] = process.argv.slice(2);
for (const mb of sizes) await write(join(folder, `guide_${mb}mb.xml`), Number(mb));
