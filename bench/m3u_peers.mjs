// Parses one playlist with one npm peer parser and checks every entry
// against the expected list. Prints one JSON line.
//   node bench/m3u_peers.mjs <peer> <file>
import fs from 'node:fs';
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
const [peer, file] = process.argv.slice(2);

const parsers = {
  'm3u-parser-generator': async () => {
    const { M3uParser } = await import('m3u-parser-generator');
    return (text) => new M3uParser().parse(text).medias.map((m) => ({
      name: m.name, group: m.group ?? m.attributes?.['group-title'], url: m.location,
    }));
  },
  'iptv-playlist-parser': async () => {
    const parser = require('iptv-playlist-parser');
    return (text) => parser.parse(text).items.map((it) => ({ name: it.name, group: it.group?.title, url: it.url }));
  },
  '@iptv/playlist': async () => {
    const { parseM3U } = await import('@iptv/playlist');
    return (text) => parseM3U(text).channels.map((c) => ({ name: c.name, group: c.groupTitle, url: c.url }));
  },
};

const parse = await parsers[peer]();
const bytes = fs.statSync(file).size;
const t0 = process.hrtime.bigint();
const text = fs.readFileSync(file, 'utf8');
const entries = parse(text);
const seconds = Number(process.hrtime.bigint() - t0) / 1e9;

let wrong = 0;
const expectedFile = `${file}.expected.tsv`;
let expectedCount = null;
if (fs.existsSync(expectedFile)) {
  const expected = fs.readFileSync(expectedFile, 'utf8').split('\n').filter(Boolean);
  expectedCount = expected.length;
  for (let i = 0; i < expected.length; i++) {
    const [name, group, url] = expected[i].split('\t');
    const got = entries[i];
    if (!got || got.name?.trim() !== name || got.group !== group || got.url?.trim() !== url) wrong++;
  }
}
console.log(JSON.stringify({ peer, file, bytes, seconds, mbps: bytes / 1048576 / seconds,
  entries: entries.length, expected: expectedCount, wrong: expectedCount === null ? null : wrong + Math.max(0, entries.length - expectedCount) }));
