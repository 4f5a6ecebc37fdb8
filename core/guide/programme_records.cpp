/*
 * Turns a channel's programmes into one JSON text by appending to a single string.
 * programme_records_json walks the list and leaves title and description to append_programme_texts
 * and the two times to append_iso_time. Text from outside goes through append_json_string, which
 * escapes it and replaces invalid UTF-8; the channel key takes that path once and its result is
 * reused for each record. The helpers only append, so the order of calls is the order of the
 * output.
 */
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
  // C0 and C1 could only begin overlong forms, and F5 upwards would exceed U+10FFFF, so these
  // leads are refused here, as is a stray continuation byte.
  if (lead >= 0xC2 && lead <= 0xDF)
    length = 2, min = 0x80;
  else if (lead >= 0xE0 && lead <= 0xEF)
    length = 3, min = 0x800;
  else if (lead >= 0xF0 && lead <= 0xF4)
    length = 4, min = 0x10000;
  else
    return 0;
  if (at + length > text.size()) return 0;
  // Keeps the payload bits of the lead: the mask is 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4.
  unsigned code = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0) != 0x80) return 0;
    code = (code << 6) | (next & 0x3F);
  }
  // Refuses overlong forms, for example E0 80 80, which decodes to 0 and is below 0x800, and also
  // the surrogates.
  if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

}  // namespace

void append_iso_time(std::string& out, std::int64_t ms) {
  std::int64_t days = ms / 86400000;
  std::int64_t rest = ms % 86400000;
  // Division rounds towards zero, so a negative time borrows a day: -1 ms becomes day -1 with
  // 86399999 ms left, which prints as 23:59:59.999.
  if (rest < 0) rest += 86400000, --days;
  const CivilDate date = civil_from_days(days);
  // Written by hand: two of these per programme, hundreds of thousands per guide.
  char text[32];
  char* at = text;
  auto digits = [&](std::int64_t value, int width) {
    // Fills the field from its last digit backwards, so 7 in width 2 gives "07"; digits beyond the
    // width are lost.
    for (int i = width - 1; i >= 0; --i, value /= 10) at[i] = static_cast<char>('0' + value % 10);
    at += width;
  };
  const std::int64_t year = date.year;
  // Other years do not fit the four-digit field that digits() writes, so they go through snprintf,
  // which widens the field.
  if (year < 0 || year > 9999) {
    char wide[48];
    const int n = std::snprintf(wide, sizeof wide, "%04lld-%02u-%02uT%02lld:%02lld:%02lld.%03lldZ",
                                static_cast<long long>(year), date.month, date.day,
                                static_cast<long long>(rest / 3600000), static_cast<long long>(rest / 60000 % 60),
                                static_cast<long long>(rest / 1000 % 60), static_cast<long long>(rest % 1000));
    out.append(wide, static_cast<std::size_t>(n));
    return;
  }
  digits(year, 4);
  *at++ = '-';
  digits(date.month, 2);
  *at++ = '-';
  digits(date.day, 2);
  *at++ = 'T';
  digits(rest / 3600000, 2);
  *at++ = ':';
  digits(rest / 60000 % 60, 2);
  *at++ = ':';
  digits(rest / 1000 % 60, 2);
  *at++ = '.';
  digits(rest % 1000, 3);
  *at++ = 'Z';
  out.append(text, static_cast<std::size_t>(at - text));
}

std::string iso_time(std::int64_t ms) {
  std::string out;
  append_iso_time(out, ms);
  return out;
}

void append_json_string(std::string& out, std::string_view text) {
  out += '"';
  for (std::size_t i = 0; i < text.size();) {
    // Plain ASCII goes over in runs: it is nearly all of a guide's text.
    std::size_t run = i;
    while (run < text.size()) {
      const auto c = static_cast<unsigned char>(text[run]);
      if (c < 0x20 || c >= 0x80 || c == '"' || c == '\\') break;
      ++run;
    }
    out.append(text.data() + i, run - i);
    i = run;
    if (i == text.size()) break;
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) {
      const std::size_t length = utf8_sequence(text, i);
      // Gives up one byte only and tries again at the next, so a cut-off E2 82 at the end yields
      // two replacement characters.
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
    } else {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", c);
      out += escape;
    }
    ++i;
  }
  out += '"';
}

void append_programme_texts(std::string& out, const ChannelProgrammes& programmes, const GuideProgramme& p,
                            std::string_view untitled) {
  // The leading comma means the caller must already have written a member of the object.
  out += ",\"title\":";
  const std::string_view title = programmes.title(p);
  append_json_string(out, title.empty() ? untitled : title);
  out += ",\"description\":";
  append_json_string(out, programmes.description(p));
}

std::string programme_records_json(std::string_view channel_key, const ChannelProgrammes& programmes,
                                   std::int64_t made_ms) {
  std::string key_json;
  append_json_string(key_json, channel_key);
  // The id is the key's JSON text with "-<start>" before its closing quote.
  const std::string_view id_head = std::string_view(key_json).substr(0, key_json.size() - 1);
  const std::string made = std::to_string(made_ms);
  std::string out;
  // An estimate that spares most regrowth: the key's text appears twice in a record, in id and
  // channelId. Longer output still fits, as the string grows.
  out.reserve(programmes.texts.size() + programmes.list.size() * (150 + 2 * key_json.size()));
  out += '[';
  for (const GuideProgramme& p : programmes.list) {
    if (out.size() > 1) out += ',';
    out += "{\"id\":";
    out += id_head;
    out += '-';
    // With the key "abc" and the start 5000 the id reads "abc-5000".
    out += std::to_string(p.start_ms);
    out += "\",\"channelId\":";
    out += key_json;
    append_programme_texts(out, programmes, p, "No Information");
    out += ",\"start\":\"";
    append_iso_time(out, p.start_ms);
    out += "\",\"end\":\"";
    append_iso_time(out, p.end_ms);
    out += "\",\"timestamp\":";
    out += made;
    out += '}';
  }
  out += ']';
  return out;
}

}  // namespace kestro::guide
