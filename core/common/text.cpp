/*
 * Encodes, checks and trims text byte by byte, without regard to the locale. percent_encode()
 * suits a single component because it also escapes separators and "%", while
 * encode_request_address() takes a whole address and leaves those alone.
 */
#include "core/common/text.h"

namespace kestro {

std::string percent_encode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  // The bytes are read as unsigned so that the shift below gives a table index from 0 to 15 for
  // non-ASCII bytes too.
  for (unsigned char c : text) {
    const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                            c == '.' || c == '_' || c == '~';
    if (unreserved) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 0x0F]);
    }
  }
  return out;
}

std::optional<std::string> encode_request_address(std::string_view address) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  while (!address.empty() && address.front() == ' ') address.remove_prefix(1);
  while (!address.empty() && address.back() == ' ') address.remove_suffix(1);
  // This runs before the host is split off, so a control character there is refused as well.
  for (unsigned char c : address) {
    if (c < 0x20 || c == 0x7F) return std::nullopt;
  }
  // The host stays as written: only what follows it is a path, query or
  // fragment that may carry escapes.
  std::size_t start = 0;
  if (const auto scheme_end = address.find("://"); scheme_end != std::string_view::npos) {
    start = address.find_first_of("/?#", scheme_end + 3);
    if (start == std::string_view::npos) start = address.size();
  }
  std::string out(address.substr(0, start));
  out.reserve(address.size() + 16);
  for (unsigned char c : address.substr(start)) {
    const bool encode = c == ' ' || c == '"' || c == '<' || c == '>' || c == '`' || c == '{' || c == '}' || c == '|' ||
                        c == '\\' || c == '^' || c >= 0x80;
    if (encode) {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 0x0F]);
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  return out;
}

std::string ascii_lowercase(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// The result points into the caller's text and is valid only as long as that is.
std::string_view trim_blanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace kestro
