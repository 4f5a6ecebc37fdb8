#include "core/guide/programme_records.h"

#include <cstdio>

#include "core/guide/xmltv_time.h"

namespace kestro::guide {

namespace {

// Length of the valid UTF-8 sequence at `at`, or 0.
std::size_t utf8_sequence(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length = 0;
  unsigned min = 0;
  if (lead >= 0xC2 && lead <= 0xDF)
    length = 2, min = 0x80;
  else if (lead >= 0xE0 && lead <= 0xEF)
    length = 3, min = 0x800;
  else if (lead >= 0xF0 && lead <= 0xF4)
    length = 4, min = 0x10000;
  else
    return 0;
  if (at + length > text.size()) return 0;
  unsigned code = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0) != 0x80) return 0;
    code = (code << 6) | (next & 0x3F);
  }
  if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

}  // namespace

std::string iso_time(std::int64_t ms) {
  std::int64_t days = ms / 86400000;
  std::int64_t rest = ms % 86400000;
  if (rest < 0) rest += 86400000, --days;
  const CivilDate date = civil_from_days(days);
  char out[40];
  std::snprintf(out, sizeof out, "%04lld-%02u-%02uT%02lld:%02lld:%02lld.%03lldZ", static_cast<long long>(date.year),
                date.month, date.day, static_cast<long long>(rest / 3600000), static_cast<long long>(rest / 60000 % 60),
                static_cast<long long>(rest / 1000 % 60), static_cast<long long>(rest % 1000));
  return out;
}

void append_json_string(std::string& out, std::string_view text) {
  out += '"';
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) {
      const std::size_t length = utf8_sequence(text, i);
      if (length == 0) {
        out += "\xEF\xBF\xBD";
        ++i;
      } else {
        out.append(text.substr(i, length));
        i += length;
      }
      continue;
    }
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", c);
      out += escape;
    } else {
      out += static_cast<char>(c);
    }
    ++i;
  }
  out += '"';
}

void append_programme_texts(std::string& out, const ChannelProgrammes& programmes, const GuideProgramme& p,
                            std::string_view untitled) {
  out += ",\"title\":";
  const std::string_view title = programmes.title(p);
  append_json_string(out, title.empty() ? untitled : title);
  out += ",\"description\":";
  append_json_string(out, programmes.description(p));
}

std::string programme_records_json(std::string_view channel_key, const ChannelProgrammes& programmes,
                                   std::int64_t made_ms) {
  std::string out = "[";
  std::string key_json;
  append_json_string(key_json, channel_key);
  const std::string made = std::to_string(made_ms);
  for (const GuideProgramme& p : programmes.list) {
    if (out.size() > 1) out += ',';
    out += "{\"id\":";
    append_json_string(out, std::string(channel_key) + "-" + std::to_string(p.start_ms));
    out += ",\"channelId\":";
    out += key_json;
    append_programme_texts(out, programmes, p, "No Information");
    out += ",\"start\":\"" + iso_time(p.start_ms) + "\",\"end\":\"" + iso_time(p.end_ms) + "\",\"timestamp\":" + made;
    out += '}';
  }
  out += ']';
  return out;
}

}  // namespace kestro::guide
