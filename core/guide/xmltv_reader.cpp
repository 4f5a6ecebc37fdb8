#include "core/guide/xmltv_reader.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "core/guide/xmltv_time.h"

namespace kestro::guide {

namespace {

constexpr auto npos = std::string_view::npos;

bool starts_with_at(std::string_view text, std::size_t at, std::string_view prefix) {
  return text.size() - at >= prefix.size() && std::memcmp(text.data() + at, prefix.data(), prefix.size()) == 0;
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

// The position just past the ">" that closes the tag starting at `at`
// (quoted values may hold ">"), or npos.
std::size_t tag_end(std::string_view text, std::size_t at) {
  const char* p = text.data() + at;
  const char* end = text.data() + text.size();
  while (p < end) {
    const char c = *p;
    if (c == '>') return static_cast<std::size_t>(p - text.data()) + 1;
    if (c == '"' || c == '\'') {
      const void* close = std::memchr(p + 1, c, static_cast<std::size_t>(end - p - 1));
      if (close == nullptr) return npos;
      p = static_cast<const char*>(close);
    }
    ++p;
  }
  return npos;
}

// The position just past `terminator` from `at`, or npos.
std::size_t past(std::string_view text, std::size_t at, std::string_view terminator) {
  const std::size_t found = text.find(terminator, at);
  return found == npos ? npos : found + terminator.size();
}

bool self_closing(std::string_view tag) { return tag.size() >= 2 && tag[tag.size() - 2] == '/'; }

// Reads a title/desc/display-name element whose opening tag is [at, open_end):
// its text (CDATA read as text), and the position from which to go on.
std::size_t element_text(std::string_view text, std::size_t open_end, bool empty, std::string_view& out) {
  if (empty) {
    out = {};
    return open_end;
  }
  if (starts_with_at(text, open_end, "<![CDATA[")) {
    const std::size_t begin = open_end + 9;
    const std::size_t close = text.find("]]>", begin);
    if (close == npos) return npos;
    out = text.substr(begin, close - begin);
    return close + 3;
  }
  const void* lt = std::memchr(text.data() + open_end, '<', text.size() - open_end);
  if (lt == nullptr) return npos;
  const auto stop = static_cast<std::size_t>(static_cast<const char*>(lt) - text.data());
  out = text.substr(open_end, stop - open_end);
  return stop;
}

// Skips a comment, CDATA section or other tag at `at`; npos when incomplete.
std::size_t skip_markup(std::string_view text, std::size_t at) {
  if (starts_with_at(text, at, "<!--")) return past(text, at + 4, "-->");
  if (starts_with_at(text, at, "<![CDATA[")) return past(text, at + 9, "]]>");
  if (text.size() - at < 9 && std::string_view("<![CDATA[").starts_with(text.substr(at))) return npos;
  return tag_end(text, at);
}

bool is_english(std::string_view lang) {
  if (lang.size() != 2 && lang.size() != 3) return false;
  std::array<char, 3> lower{};
  for (std::size_t i = 0; i < lang.size(); ++i) lower[i] = static_cast<char>(lang[i] | 0x20);
  const std::string_view l(lower.data(), lang.size());
  return l == "en" || l == "eng";
}

}  // namespace

std::optional<std::string_view> tag_attribute(std::string_view tag, std::string_view name) {
  std::size_t i = tag.find_first_of(" \t\r\n");
  while (i != npos && i < tag.size()) {
    while (i < tag.size() && (tag[i] == ' ' || tag[i] == '\t' || tag[i] == '\r' || tag[i] == '\n')) ++i;
    const std::size_t name_start = i;
    while (i < tag.size() && tag[i] != '=' && tag[i] != ' ' && tag[i] != '>' && tag[i] != '/' && tag[i] != '\t' &&
           tag[i] != '\r' && tag[i] != '\n') {
      ++i;
    }
    const std::string_view attribute = tag.substr(name_start, i - name_start);
    while (i < tag.size() && (tag[i] == ' ' || tag[i] == '\t' || tag[i] == '\r' || tag[i] == '\n')) ++i;
    if (i >= tag.size() || tag[i] != '=') {
      if (attribute.empty()) return std::nullopt;  // ">" or "/>": the tag has ended
      continue;
    }
    ++i;
    while (i < tag.size() && (tag[i] == ' ' || tag[i] == '\t' || tag[i] == '\r' || tag[i] == '\n')) ++i;
    if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\'')) return std::nullopt;
    const std::size_t close = tag.find(tag[i], i + 1);
    if (close == npos) return std::nullopt;
    if (attribute == name) return tag.substr(i + 1, close - i - 1);
    i = close + 1;
  }
  return std::nullopt;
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

std::string_view choose_title(std::span<const LangText> titles) {
  for (const auto& t : titles) {
    if (is_english(t.lang)) return t.text;
  }
  for (const auto& t : titles) {
    if (t.lang.empty() && is_latin_only(t.text)) return t.text;
  }
  for (const auto& t : titles) {
    if (is_latin_only(t.text)) return t.text;
  }
  return titles.empty() ? std::string_view{} : titles.front().text;
}

std::string_view choose_description(std::span<const LangText> descriptions) {
  for (const auto& d : descriptions) {
    if (is_english(d.lang)) return d.text;
  }
  for (const auto& d : descriptions) {
    if (d.lang.empty()) return d.text;
  }
  return descriptions.empty() ? std::string_view{} : descriptions.front().text;
}

XmltvReader::XmltvReader(XmltvSink& sink, std::int64_t now_ms) : sink_(sink), now_ms_(now_ms) {}

void XmltvReader::feed(std::string_view bytes) {
  if (!carry_.empty()) {
    // Complete the held element with as few new bytes as it needs.
    const std::size_t held = carry_.size();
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
      if (taken == bytes.size()) {
        carry_.erase(0, done);
        if (carry_.size() > kLargestElement) carry_.clear();
        return;
      }
    }
  }
  const std::size_t done = scan(bytes);
  carry_.assign(bytes.substr(done));
  if (carry_.size() > kLargestElement) carry_.clear();
}

void XmltvReader::finish() { carry_.clear(); }

std::size_t XmltvReader::scan(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size()) {
    const void* lt = std::memchr(text.data() + at, '<', text.size() - at);
    if (lt == nullptr) return text.size();
    at = static_cast<std::size_t>(static_cast<const char*>(lt) - text.data());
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
  const std::size_t open_end = tag_end(text, at);
  if (open_end == npos) return npos;
  const std::string_view open = text.substr(at, open_end - at);
  titles_.clear();
  descriptions_.clear();
  std::size_t pos = open_end;
  if (!self_closing(open)) {
    for (;;) {
      const void* lt = std::memchr(text.data() + pos, '<', text.size() - pos);
      if (lt == nullptr) return npos;
      pos = static_cast<std::size_t>(static_cast<const char*>(lt) - text.data());
      if (text.size() - pos < 12) return npos;  // room for "</programme>"
      if (text[pos + 1] == '/' && starts_with_at(text, pos + 2, "programme")) {
        pos = tag_end(text, pos);
        if (pos == npos) return npos;
        break;
      }
      const std::optional<bool> title = opens(text, pos, "title");
      const std::optional<bool> desc = title.value_or(false) ? std::optional<bool>(false) : opens(text, pos, "desc");
      if (!title || !desc) return npos;
      if (*title || *desc) {
        const std::size_t child_end = tag_end(text, pos);
        if (child_end == npos) return npos;
        const std::string_view tag = text.substr(pos, child_end - pos);
        LangText entry{{}, tag_attribute(tag, "lang").value_or(std::string_view{})};
        pos = element_text(text, child_end, self_closing(tag), entry.text);
        if (pos == npos) return npos;
        (*title ? titles_ : descriptions_).push_back(entry);
        continue;
      }
      pos = skip_markup(text, pos);
      if (pos == npos) return npos;
    }
  }
  const auto channel = tag_attribute(open, "channel");
  const auto start = tag_attribute(open, "start");
  if (!channel || !start) return pos;  // not a programme that can be filed
  XmltvProgramme programme;
  programme.channel = *channel;
  programme.start_ms = parse_xmltv_time(*start).value_or(now_ms_);
  if (const auto stop = tag_attribute(open, "stop")) programme.stop_ms = parse_xmltv_time(*stop);
  programme.title = choose_title(titles_);
  programme.description = choose_description(descriptions_);
  sink_.on_programme(programme);
  return pos;
}

std::size_t XmltvReader::read_channel(std::string_view text, std::size_t at) {
  const std::size_t open_end = tag_end(text, at);
  if (open_end == npos) return npos;
  const std::string_view open = text.substr(at, open_end - at);
  std::optional<std::string_view> display_name;
  std::size_t pos = open_end;
  if (!self_closing(open)) {
    for (;;) {
      const void* lt = std::memchr(text.data() + pos, '<', text.size() - pos);
      if (lt == nullptr) return npos;
      pos = static_cast<std::size_t>(static_cast<const char*>(lt) - text.data());
      if (text.size() - pos < 10) return npos;  // room for "</channel>"
      if (text[pos + 1] == '/' && starts_with_at(text, pos + 2, "channel")) {
        pos = tag_end(text, pos);
        if (pos == npos) return npos;
        break;
      }
      const std::optional<bool> name = opens(text, pos, "display-name");
      if (!name) return npos;
      if (*name && !display_name) {
        const std::size_t child_end = tag_end(text, pos);
        if (child_end == npos) return npos;
        std::string_view value;
        pos = element_text(text, child_end, self_closing(text.substr(pos, child_end - pos)), value);
        if (pos == npos) return npos;
        display_name = value;
        continue;
      }
      pos = skip_markup(text, pos);
      if (pos == npos) return npos;
    }
  }
  const auto id = tag_attribute(open, "id");
  if (!id || id->empty()) return pos;
  sink_.on_channel({*id, display_name.value_or(std::string_view{})});
  return pos;
}

}  // namespace kestro::guide
