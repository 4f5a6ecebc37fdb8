#include "core/guide/xmltv_reader.h"

#include <algorithm>
#include <array>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/guide/xml_entities.h"
#include "core/guide/xmltv_time.h"

namespace kestro::guide {

namespace {

constexpr auto npos = std::string_view::npos;

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The characters that end a tag's or an attribute's name: blanks, "=", ">" and "/".
constexpr auto kNameEnds = [] {
  std::array<bool, 256> ends{};
  for (unsigned char c : std::string_view(" \t\n\r=>/")) ends[c] = true;
  return ends;
}();

bool ends_name(char c) { return kNameEnds[static_cast<unsigned char>(c)]; }

// Templates over the literal, so that the comparison of a known length is
// compiled inline instead of calling memcmp.
template <std::size_t N>
bool starts_with_at(std::string_view text, std::size_t at, const char (&prefix)[N]) {
  return text.size() - at >= N - 1 && std::memcmp(text.data() + at, prefix, N - 1) == 0;
}

// Whether the tag named `name` opens at `at` ("<name" then a blank, ">" or "/").
// Nothing when `text` ends before that can be told.
std::optional<bool> opens(std::string_view text, std::size_t at, std::string_view name) {
  const std::size_t after = at + 1 + name.size();
  const std::size_t have = text.size() - at - 1;
  if (have < name.size()) {
    return std::memcmp(text.data() + at + 1, name.data(), have) == 0 ? std::nullopt : std::optional<bool>(false);
  }
  if (std::memcmp(text.data() + at + 1, name.data(), name.size()) != 0) return false;
  if (after >= text.size()) return std::nullopt;
  const char c = text[after];
  return c == ' ' || c == '>' || c == '/' || c == '\t' || c == '\n' || c == '\r';
}

// The first `c` in [p, end), or nullptr. Inline: the reader looks for the
// next "<" some twenty times per programme, mostly a few dozen bytes away,
// where a library call costs more than the search.
const char* find_byte(const char* p, const char* end, char c) {
#if defined(__SSE2__)
  const __m128i wanted = _mm_set1_epi8(c);
  for (; end - p >= 16; p += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const int mask = _mm_movemask_epi8(_mm_cmpeq_epi8(block, wanted));
    if (mask != 0) return p + __builtin_ctz(static_cast<unsigned>(mask));
  }
#endif
  return static_cast<const char*>(std::memchr(p, c, static_cast<std::size_t>(end - p)));
}

// The position of the next `c` from `at`, or npos.
std::size_t next_byte(std::string_view text, std::size_t at, char c) {
  const char* found = find_byte(text.data() + at, text.data() + text.size(), c);
  return found == nullptr ? npos : static_cast<std::size_t>(found - text.data());
}

// The position just past the ">" that closes the tag starting at `at`
// (quoted values may hold ">"), or npos.
std::size_t tag_end(std::string_view text, std::size_t at) {
  for (std::size_t i = at; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '>') return i + 1;
    if (c == '"' || c == '\'') {
      i = next_byte(text, i + 1, c);
      if (i == npos) return npos;
    }
  }
  return npos;
}

// The position just past `terminator` from `at`, or npos.
std::size_t past(std::string_view text, std::size_t at, std::string_view terminator) {
  const std::size_t found = text.find(terminator, at);
  return found == npos ? npos : found + terminator.size();
}

// Whether the tag `name` opens at `at`; the caller makes sure the text goes on
// for at least the name and one more character.
template <std::size_t N>
bool is_tag(std::string_view text, std::size_t at, const char (&name)[N]) {
  if (std::memcmp(text.data() + at + 1, name, N - 1) != 0) return false;
  const char c = text[at + N];
  return c == '>' || c == '/' || is_blank(c);
}

// Reads a title/desc/display-name element whose opening tag is [at, open_end):
// its text (CDATA read as text, marked verbatim), and the position from which to go on.
std::size_t element_text(std::string_view text, std::size_t open_end, bool empty, LangText& out) {
  if (empty) {
    out.text = {};
    return open_end;
  }
  if (starts_with_at(text, open_end, "<![CDATA[")) {
    const std::size_t begin = open_end + 9;
    const std::size_t close = text.find("]]>", begin);
    if (close == npos) return npos;
    out.text = text.substr(begin, close - begin);
    out.verbatim = true;
    return close + 3;
  }
  const std::size_t stop = next_byte(text, open_end, '<');
  if (stop == npos) return npos;
  out.text = text.substr(open_end, stop - open_end);
  return stop;
}

// Skips the markup at `at`: a comment or CDATA section whole; of any other
// tag only its "<" (XML allows no "<" inside a tag, so the next "<" starts
// the next markup). npos when incomplete.
std::size_t skip_markup(std::string_view text, std::size_t at) {
  if (at + 1 < text.size() && text[at + 1] != '!') return at + 1;
  if (starts_with_at(text, at, "<!--")) return past(text, at + 4, "-->");
  if (starts_with_at(text, at, "<![CDATA[")) return past(text, at + 9, "]]>");
  if (text.size() - at < 9) return npos;  // too short to tell
  return at + 1;
}

bool is_english(std::string_view lang) {
  if (lang.size() != 2 && lang.size() != 3) return false;
  std::array<char, 3> lower{};
  for (std::size_t i = 0; i < lang.size(); ++i) lower[i] = static_cast<char>(lang[i] | 0x20);
  const std::string_view l(lower.data(), lang.size());
  return l == "en" || l == "eng";
}

// Reads the opening tag at `at`: calls visit(name, value) for each of its
// attributes and returns the position just past its ">" (npos when the tag
// is not complete in `text`).
template <typename Visit>
std::size_t read_open_tag(std::string_view text, std::size_t at, Visit visit) {
  const char* const data = text.data();
  const char* const end = data + text.size();
  const char* p = data + at + 1;
  while (p < end && !ends_name(*p)) ++p;  // the tag's name
  for (;;) {
    while (p < end && is_blank(*p)) ++p;
    if (p >= end) return npos;
    if (*p == '>') return static_cast<std::size_t>(p - data) + 1;
    if (*p == '/') {
      if (p + 1 >= end) return npos;
      if (p[1] == '>') return static_cast<std::size_t>(p - data) + 2;
      ++p;
      continue;
    }
    const char* const name = p;
    while (p < end && !ends_name(*p)) ++p;
    const std::string_view attribute(name, static_cast<std::size_t>(p - name));
    while (p < end && is_blank(*p)) ++p;
    if (p >= end) return npos;
    if (*p != '=') continue;  // an attribute without a value
    ++p;
    while (p < end && is_blank(*p)) ++p;
    if (p >= end) return npos;
    if (*p != '"' && *p != '\'') return tag_end(text, static_cast<std::size_t>(p - data));  // not XML: skip it
    const char* close = find_byte(p + 1, end, *p);
    if (close == nullptr) return npos;
    visit(attribute, std::string_view(p + 1, static_cast<std::size_t>(close - p - 1)));
    p = close + 1;
  }
}

// The end of the closing tag "</name ...>" at `at`, or npos.
std::size_t closing_tag_end(std::string_view text, std::size_t at, std::size_t name_size) {
  const std::size_t after = at + 2 + name_size;
  if (after < text.size() && text[after] == '>') return after + 1;
  return tag_end(text, at);
}

}  // namespace

std::string_view plain_text(std::string_view text, bool verbatim, std::string& buffer) {
  return verbatim ? text : decode_entities(text, buffer);
}

std::optional<std::string_view> tag_attribute(std::string_view tag, std::string_view name) {
  std::optional<std::string_view> value;
  read_open_tag(tag, 0, [&](std::string_view attribute, std::string_view v) {
    if (attribute == name && !value) value = v;
  });
  return value;
}

bool is_latin_only(std::string_view text) {
  // Two-byte UTF-8 code points of the letters that mark a non-English text.
  static constexpr std::string_view kMarked = "ąćęłńóśźżĄĆĘŁŃÓŚŹŻčćđšžČĆĐŠŽáéíóúñüçàâãõÁÉÍÓÚÑÜÇÀÂÃÕ";
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0xC0) continue;
    if (lead >= 0xD0 && lead <= 0xD3) return false;  // U+0400..U+04FF, Cyrillic
    for (std::size_t k = 0; k + 1 < kMarked.size(); k += 2) {
      if (kMarked[k] == text[i] && kMarked[k + 1] == text[i + 1]) return false;
    }
  }
  return true;
}

const LangText* choose_title(std::span<const LangText> titles) {
  for (const auto& t : titles) {
    if (is_english(t.lang)) return &t;
  }
  for (const auto& t : titles) {
    if (t.lang.empty() && is_latin_only(t.text)) return &t;
  }
  for (const auto& t : titles) {
    if (is_latin_only(t.text)) return &t;
  }
  return titles.empty() ? nullptr : &titles.front();
}

const LangText* choose_description(std::span<const LangText> descriptions) {
  for (const auto& d : descriptions) {
    if (is_english(d.lang)) return &d;
  }
  for (const auto& d : descriptions) {
    if (d.lang.empty()) return &d;
  }
  return descriptions.empty() ? nullptr : &descriptions.front();
}

XmltvReader::XmltvReader(XmltvSink& sink, std::int64_t now_ms) : sink_(sink), now_ms_(now_ms) {}

void XmltvReader::feed(std::string_view bytes) {
  if (!carry_.empty()) {
    // An element arriving in small pieces is looked at again only once its
    // held bytes have doubled, so each byte is scanned a bounded number of times.
    if (carry_.size() + bytes.size() < 2 * carry_scanned_) {
      carry_.append(bytes);
      return;
    }
    // Complete the held element with as few new bytes as it needs. `held` is
    // where the piece's bytes begin in the carry.
    std::size_t held = carry_.size();
    std::size_t taken = 0;
    for (;;) {
      const std::size_t more = std::min(bytes.size() - taken, std::max<std::size_t>(taken, 4096));
      carry_.append(bytes.data() + taken, more);
      taken += more;
      const std::size_t done = scan(carry_);
      if (done >= held) {
        carry_.clear();
        bytes.remove_prefix(done - held);
        break;
      }
      // Elements reported from the carry's start are dropped, so that the
      // next scan (with more bytes) does not report them again.
      carry_.erase(0, done);
      held -= done;
      if (taken == bytes.size()) {
        hold(0);
        return;
      }
    }
  }
  const std::size_t done = scan(bytes);
  carry_.assign(bytes.substr(done));
  hold(0);
}

void XmltvReader::hold(std::size_t from) {
  carry_.erase(0, from);
  if (carry_.size() > kLargestElement) carry_.clear();
  carry_scanned_ = carry_.size();
}

void XmltvReader::finish() {
  if (!carry_.empty() && carry_.size() > carry_scanned_) scan(carry_);
  carry_.clear();
  carry_scanned_ = 0;
}

std::size_t XmltvReader::scan(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size()) {
    at = next_byte(text, at, '<');
    if (at == npos) return text.size();
    std::size_t next = npos;
    const std::optional<bool> programme = opens(text, at, "programme");
    if (!programme) return at;
    if (*programme) {
      next = read_programme(text, at);
    } else {
      const std::optional<bool> channel = opens(text, at, "channel");
      if (!channel) return at;
      next = *channel ? read_channel(text, at) : skip_markup(text, at);
    }
    if (next == npos) return at;
    at = next;
  }
  return text.size();
}

std::size_t XmltvReader::read_programme(std::string_view text, std::size_t at) {
  std::optional<std::string_view> channel;
  std::optional<std::string_view> start;
  std::optional<std::string_view> stop;
  const std::size_t open_end = read_open_tag(text, at, [&](std::string_view name, std::string_view value) {
    if (name == "channel")
      channel = value;
    else if (name == "start")
      start = value;
    else if (name == "stop")
      stop = value;
  });
  if (open_end == npos) return npos;
  titles_.clear();
  descriptions_.clear();
  std::size_t pos = open_end;
  if (text[open_end - 2] != '/') {
    for (;;) {
      pos = next_byte(text, pos, '<');
      if (pos == npos) return npos;
      if (text.size() - pos < 12) return npos;  // room for "</programme>"
      const char kind = text[pos + 1];
      if (kind == '/') {
        if (starts_with_at(text, pos + 2, "programme")) {
          pos = closing_tag_end(text, pos, 9);
          if (pos == npos) return npos;
          break;
        }
        pos += 2;
        continue;
      }
      const bool title = kind == 't' && is_tag(text, pos, "title");
      if (title || (kind == 'd' && is_tag(text, pos, "desc"))) {
        LangText entry;
        const std::size_t child_end = read_open_tag(text, pos, [&](std::string_view name, std::string_view value) {
          if (name == "lang") entry.lang = value;
        });
        if (child_end == npos) return npos;
        pos = element_text(text, child_end, text[child_end - 2] == '/', entry);
        if (pos == npos) return npos;
        (title ? titles_ : descriptions_).push_back(entry);
        continue;
      }
      pos = skip_markup(text, pos);
      if (pos == npos) return npos;
    }
  }
  if (!channel || !start) return pos;  // not a programme that can be filed
  XmltvProgramme programme;
  programme.channel = *channel;
  programme.start_ms = parse_xmltv_time(*start).value_or(now_ms_);
  if (stop) programme.stop_ms = parse_xmltv_time(*stop);
  if (const LangText* title = choose_title(titles_)) {
    programme.title = title->text;
    programme.title_verbatim = title->verbatim;
  }
  if (const LangText* description = choose_description(descriptions_)) {
    programme.description = description->text;
    programme.description_verbatim = description->verbatim;
  }
  sink_.on_programme(programme);
  return pos;
}

std::size_t XmltvReader::read_channel(std::string_view text, std::size_t at) {
  std::optional<std::string_view> id;
  const std::size_t open_end = read_open_tag(text, at, [&](std::string_view name, std::string_view value) {
    if (name == "id") id = value;
  });
  if (open_end == npos) return npos;
  std::optional<LangText> display_name;
  std::size_t pos = open_end;
  if (text[open_end - 2] != '/') {
    for (;;) {
      pos = next_byte(text, pos, '<');
      if (pos == npos) return npos;
      if (text.size() - pos < 14) return npos;  // room for "<display-name>"
      if (text[pos + 1] == '/' && starts_with_at(text, pos + 2, "channel")) {
        pos = closing_tag_end(text, pos, 7);
        if (pos == npos) return npos;
        break;
      }
      if (!display_name && is_tag(text, pos, "display-name")) {
        const std::size_t child_end = read_open_tag(text, pos, [](std::string_view, std::string_view) {});
        if (child_end == npos) return npos;
        LangText value;
        pos = element_text(text, child_end, text[child_end - 2] == '/', value);
        if (pos == npos) return npos;
        display_name = value;
        continue;
      }
      pos = skip_markup(text, pos);
      if (pos == npos) return npos;
    }
  }
  if (!id || id->empty()) return pos;
  const std::string_view name =
      display_name ? plain_text(display_name->text, display_name->verbatim, display_name_text_) : std::string_view{};
  sink_.on_channel({*id, name});
  return pos;
}

}  // namespace kestro::guide
