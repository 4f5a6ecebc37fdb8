// A JavaScript SAX parser (saxes) building the same programme records as the
// core's reader (channel, start, stop, title chosen by language, description),
// for the guide benchmark.   node guide_peer.mjs <guide.xml>  -> JSON line
import { createReadStream, statSync } from "node:fs";
import { SaxesParser } from "saxes";

const file = process.argv[2];
const parser = new SaxesParser();
let programmes = 0;
let current = null;
let text = null;
let lang = "";
parser.on("opentag", (tag) => {
  if (tag.name === "programme") current = { channel: tag.attributes.channel, start: tag.attributes.start, stop: tag.attributes.stop, titles: [], descs: [] };
  else if (current && (tag.name === "title" || tag.name === "desc")) {
    text = "";
    lang = tag.attributes.lang ?? "";
  }
});
parser.on("text", (t) => {
  if (text !== null) text += t;
});
parser.on("cdata", (t) => {
  if (text !== null) text += t;
});
parser.on("closetag", (tag) => {
  if (!current) return;
  if (tag.name === "title" || tag.name === "desc") {
    (tag.name === "title" ? current.titles : current.descs).push({ text, lang });
    text = null;
  } else if (tag.name === "programme") {
    const en = (l) => /^(en|eng)$/i.test(l);
    current.title = (current.titles.find((t) => en(t.lang)) ?? current.titles[0])?.text ?? "";
    current.desc = (current.descs.find((t) => en(t.lang)) ?? current.descs[0])?.text ?? "";
    programmes++;
    current = null;
  }
});
const start = process.hrtime.bigint();
for await (const chunk of createReadStream(file, { encoding: "utf8", highWaterMark: 1 << 20 })) parser.write(chunk);
parser.close();
const seconds = Number(process.hrtime.bigint() - start) / 1e9;
const mb = statSync(file).size / 1e6;
console.log(JSON.stringify({ peer: "saxes", file, mbps: mb / seconds, programmes }));
