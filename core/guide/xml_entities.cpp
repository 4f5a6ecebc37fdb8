/*
 * Replaces character references in XML text with the characters they stand for, in one pass from
 * left to right. decode_entities copies the stretches between ampersands and hands each candidate
 * to append_reference, which knows the five names and passes numbers through numeric() and
 * append_utf8(). Output is not scanned again, so "&amp;lt;" becomes "&lt;" and no further.
 */
#include "core/guide/xml_entities.h"

#include <cstdint>
#include <cstring>
#include <optional>

namespace kestro::guide {

namespace {

// The longest reference read: "&#x10FFFF;" and "&#1114111;" fit.
constexpr std::size_t kLongestReference = 10;

// Takes what follows the "#": "x41" gives 4 * 16 + 1 = 65, the letter A. Empty digits, as in "&#;"
// or "&#x;", give nothing.
std::optional<char32_t> numeric(std::string_view digits) {
  const bool hex = !digits.empty() && (digits[0] == 'x' || digits[0] == 'X');
  if (hex) digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  std::uint32_t value = 0;
  for (char c : digits) {
    std::uint32_t digit = 0;
    if (c >= '0' && c <= '9')
      digit = static_cast<std::uint32_t>(c - '0');
    else if (hex && c >= 'a' && c <= 'f')
      digit = static_cast<std::uint32_t>(c - 'a' + 10);
    else if (hex && c >= 'A' && c <= 'F')
      digit = static_cast<std::uint32_t>(c - 'A' + 10);
    else
      return std::nullopt;
    value = value * (hex ? 16 : 10) + digit;
    // Checked after each digit, so the value cannot overflow 32 bits however many digits follow.
    if (value > 0x10FFFF) return std::nullopt;
  }
  if (value == 0 || (value >= 0xD800 && value <= 0xDFFF)) return std::nullopt;
  return static_cast<char32_t>(value);
}

// Expects a code point numeric() has accepted. U+00E9 becomes C3 A9.
void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Appends the character the reference `name` (between "&" and ";") stands
// for; false when it stands for none.
bool append_reference(std::string& out, std::string_view name) {
  if (name == "amp") {
    out += '&';
  } else if (name == "lt") {
    out += '<';
  } else if (name == "gt") {
    out += '>';
  } else if (name == "quot") {
    out += '"';
  } else if (name == "apos") {
    out += '\'';
  } else if (name.starts_with('#')) {
    const auto c = numeric(name.substr(1));
    if (!c) return false;
    append_utf8(out, *c);
  } else {
    return false;
  }
  return true;
}

}  // namespace

// The result may point into `buffer`, so it holds only until that changes, and `text` must not
// itself lie in `buffer`.
std::string_view decode_entities(std::string_view text, std::string& buffer) {
  const char* amp = static_cast<const char*>(std::memchr(text.data(), '&', text.size()));
  if (amp == nullptr) return text;
  buffer.clear();
  std::size_t at = static_cast<std::size_t>(amp - text.data());
  buffer.append(text.substr(0, at));
  // At the top of each round `at` stands on an "&".
  while (at < text.size()) {
    const std::size_t end = text.find(';', at + 1);
    if (end != std::string_view::npos && end - at <= kLongestReference &&
        append_reference(buffer, text.substr(at + 1, end - at - 1))) {
      at = end + 1;
    } else {
      // Only the "&" is copied as it stands; the search resumes right after it, so "&&amp;" still
      // decodes to "&&".
      buffer += '&';
      ++at;
    }
    const std::size_t next = text.find('&', at);
    const std::size_t stop = next == std::string_view::npos ? text.size() : next;
    buffer.append(text.substr(at, stop - at));
    at = stop;
  }
  return buffer;
}

}  // namespace kestro::guide
