// Writes the benchmark playlists and, beside each, the expected entries
// (name, group, url, user agent, referer per line, tab-separated).
//   node bench/gen_playlists.mjs <folder> <entries>...
// For each count it writes two files:
//   gen_<n>.m3u       tidy: one #EXTINF line and its address per entry;
//   download_<n>.m3u  shaped like playlists users download: CRLF line ends,
//                     blank lines, #EXTVLCOPT / #EXTGRP / #KODIPROP and
//                     comments between entries, "|User-Agent=…" after some
//                     addresses, long tokenised addresses, thousands of groups.
import fs from 'node:fs';
import path from 'node:path';

const [dir, ...counts] = process.argv.slice(2);
fs.mkdirSync(dir, { recursive: true });

function tidyEntry(i) {
  switch (i % 4) {
    case 0:
      return {
        text: `#EXTINF:-1 tvg-id="ch${i}.example" tvg-logo="http://img.example/${i}.png" group-title="Group ${i % 50}",Channel ${i} Ünïcödé 中文台 📺\n` +
          `http://panel.example:8080/live/user/pass/${i}.ts\n`,
        name: `Channel ${i} Ünïcödé 中文台 📺`, group: `Group ${i % 50}`,
        url: `http://panel.example:8080/live/user/pass/${i}.ts`,
      };
    case 1:
      return {
        text: `#EXTINF:-1 tvg-id="" tvg-logo="" group-title="News, Sport",Name, with comma ${i}\n` +
          `udp://239.0.${(i >> 8) & 255}.${i & 255}:1234\n`,
        name: `Name, with comma ${i}`, group: 'News, Sport', url: `udp://239.0.${(i >> 8) & 255}.${i & 255}:1234`,
      };
    case 2:
      return {
        text: `#EXTINF:-1 tvg-id="r${i}" group-title="Radio",Радио ${i}\r\nrtmp://media.example/live/stream${i}\r\n`,
        name: `Радио ${i}`, group: 'Radio', url: `rtmp://media.example/live/stream${i}`,
      };
    default:
      return {
        text: `#EXTINF:-1 tvg-id="hls${i}" tvg-name="HLS ${i}" tvg-logo="https://img.example/l/${i}.jpg" group-title="Movies",Film ${i} (2024)\r\n` +
          `https://cdn.example/hls/${i}/index.m3u8?token=abc${i}\r\n`,
        name: `Film ${i} (2024)`, group: 'Movies', url: `https://cdn.example/hls/${i}/index.m3u8?token=abc${i}`,
      };
  }
}

// A small deterministic generator, so every run writes the same files.
let seed = 1;
function random() {
  seed = (seed * 1103515245 + 12345) & 0x7fffffff;
  return seed / 0x80000000;
}
const HEX = '0123456789abcdef';
const B64 = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_';
const pick = (alphabet, n) => Array.from({ length: n }, () => alphabet[Math.floor(random() * alphabet.length)]).join('');
const COUNTRIES = ['UK', 'US', 'DE', 'FR', 'IT', 'ES', 'PT', 'NL', 'PL', 'TR', 'AR', 'IN', 'BR', 'MX', 'CA'];
const KINDS = ['Entertainment', 'News', 'Sports', 'Movies', 'Kids', 'Documentary', 'Music', 'Religious', 'Local', 'VIP'];
const BROWSER = 'Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0.0.0 Safari/537.36';

function downloadEntry(i) {
  const country = COUNTRIES[i % COUNTRIES.length];
  const group = `${country} | ${KINDS[(i >> 4) % KINDS.length]} ${i % 300}`; // 4,500 groups
  const name = i % 7 === 0 ? `${country}: Film ${i}, Director's Cut (2019) FHD` : `${country}: Channel ${i} HD ᴿᴬᵂ`;
  let url;
  switch (i % 3) {
    case 0:
      url = `http://line.panel-${i % 9}.example:8080/${pick(B64, 10)}/${pick(B64, 10)}/${100000 + i}`;
      break;
    case 1:
      url = `https://cdn-${i % 40}.stream.example.net/hls/live/${2000 + (i % 500)}/ch${i}/master.m3u8?token=${pick(HEX, 64)}&expires=1700000000&sig=${pick(B64, 43)}`;
      break;
    default:
      url = `https://edge${i % 12}.example.tv/${pick(B64, 24)}/index.m3u8`;
  }
  const lines = [];
  if (i % 11 === 0) lines.push('');
  if (i % 50 === 0) lines.push(`# ---- ${group} ----`);
  lines.push(`#EXTINF:-1 tvg-id="${i % 5 === 0 ? '' : `ch${i}.${country.toLowerCase()}`}" tvg-name="${name}" ` +
    `tvg-logo="https://logos.example.org/${country.toLowerCase()}/${pick(B64, 12)}.png" group-title="${group}",${name}`);
  let userAgent = '';
  let referer = '';
  if (i % 20 === 3) {
    referer = `https://www.site${i % 30}.example/`;
    lines.push(`#EXTVLCOPT:http-referrer=${referer}`);
  }
  if (i % 20 === 3 || i % 20 === 9) {
    userAgent = BROWSER;
    lines.push(`#EXTVLCOPT:http-user-agent=${userAgent}`);
  }
  if (i % 13 === 0) lines.push(`#EXTGRP:${KINDS[i % KINDS.length]}`);
  if (i % 17 === 0) lines.push('#KODIPROP:inputstream.adaptive.manifest_type=hls');
  let urlLine = url;
  if (i % 10 === 5) {
    userAgent = `VLC/3.0.${i % 20} LibVLC/3.0.${i % 20}`;
    urlLine += `|User-Agent=${encodeURIComponent(userAgent)}`;
    if (i % 30 === 5) {
      referer = `https://player.example.com/embed/${i}`;
      urlLine += `&Referer=${encodeURIComponent(referer)}`;
    }
  }
  lines.push(urlLine);
  return { text: lines.map((l) => `${l}\r\n`).join(''), name, group, url, userAgent, referer };
}

function write(file, count, entry) {
  const out = fs.openSync(file, 'w');
  const expected = fs.openSync(`${file}.expected.tsv`, 'w');
  let buf = '#EXTM3U url-tvg="https://epg.example/guide.xml.gz"\r\n';
  let exp = '';
  for (let i = 0; i < count; i++) {
    const e = entry(i);
    buf += e.text;
    exp += `${e.name}\t${e.group}\t${e.url}\t${e.userAgent ?? ''}\t${e.referer ?? ''}\n`;
    if (buf.length > 1 << 20) { fs.writeSync(out, buf); buf = ''; }
    if (exp.length > 1 << 20) { fs.writeSync(expected, exp); exp = ''; }
  }
  fs.writeSync(out, buf);
  fs.writeSync(expected, exp);
  fs.closeSync(out);
  fs.closeSync(expected);
  console.log(`${file}: ${count} entries, ${(fs.statSync(file).size / 1048576).toFixed(1)} MB`);
}

for (const n of counts.map(Number)) {
  write(path.join(dir, `gen_${n}.m3u`), n, tidyEntry);
  seed = 1;
  write(path.join(dir, `download_${n}.m3u`), n, downloadEntry);
}
