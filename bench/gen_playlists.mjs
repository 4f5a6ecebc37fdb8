// Writes the benchmark playlists and, beside each, the expected entries
// (name, group, url per line, tab-separated; the name as written, before any
// comma rule).
//   node bench/gen_playlists.mjs <folder> <entries>...
import fs from 'node:fs';
import path from 'node:path';

const [dir, ...counts] = process.argv.slice(2);
fs.mkdirSync(dir, { recursive: true });

function entry(i) {
  switch (i % 4) {
    case 0:
      return {
        attrs: `tvg-id="ch${i}.example" tvg-logo="http://img.example/${i}.png" group-title="Group ${i % 50}"`,
        name: `Channel ${i} Ünïcödé 中文台 📺`, group: `Group ${i % 50}`,
        url: `http://panel.example:8080/live/user/pass/${i}.ts`, eol: '\n',
      };
    case 1:
      return {
        attrs: `tvg-id="" tvg-logo="" group-title="News, Sport"`,
        name: `Name, with comma ${i}`, group: 'News, Sport',
        url: `udp://239.0.${(i >> 8) & 255}.${i & 255}:1234`, eol: '\n',
      };
    case 2:
      return {
        attrs: `tvg-id="r${i}" group-title="Radio"`,
        name: `Радио ${i}`, group: 'Radio',
        url: `rtmp://media.example/live/stream${i}`, eol: '\r\n',
      };
    default:
      return {
        attrs: `tvg-id="hls${i}" tvg-name="HLS ${i}" tvg-logo="https://img.example/l/${i}.jpg" group-title="Movies"`,
        name: `Film ${i} (2024)`, group: 'Movies',
        url: `https://cdn.example/hls/${i}/index.m3u8?token=abc${i}`, eol: '\r\n',
      };
  }
}

for (const n of counts.map(Number)) {
  const file = path.join(dir, `gen_${n}.m3u`);
  const out = fs.openSync(file, 'w');
  const expected = fs.openSync(`${file}.expected.tsv`, 'w');
  let buf = '#EXTM3U\n';
  let exp = '';
  for (let i = 0; i < n; i++) {
    const e = entry(i);
    buf += `#EXTINF:-1 ${e.attrs},${e.name}${e.eol}${e.url}${e.eol}`;
    exp += `${e.name}\t${e.group}\t${e.url}\n`;
    if (buf.length > 1 << 20) { fs.writeSync(out, buf); buf = ''; }
    if (exp.length > 1 << 20) { fs.writeSync(expected, exp); exp = ''; }
  }
  fs.writeSync(out, buf);
  fs.writeSync(expected, exp);
  fs.closeSync(out);
  fs.closeSync(expected);
  console.log(`${file}: ${n} entries, ${(fs.statSync(file).size / 1048576).toFixed(1)} MB`);
}
