/*
 * Appends text to a buffer as a quoted JSON string, copying stretches between escapes whole; a
 * compile-time table tells which bytes end a stretch.
 */
#include "core/net/json_text.h"

namespace kestro::net {
namespace {

struct EscapeTable {
  bool needed[256] = {};
  constexpr EscapeTable() {
    // Bytes from 0x80 up stay unmarked, so UTF-8 sequences pass through unchanged.
    for (int c = 0; c < 0x20; ++c) needed[c] = true;
    needed[static_cast<unsigned char>('"')] = true;
    needed[static_cast<unsigned char>('\\')] = true;
  }
};
constexpr EscapeTable kEscape;

}  // namespace

void append_json_string(std::string& out, std::string_view s) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.push_back('"');
  std::size_t run = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (!kEscape.needed[c]) continue;
    // Flushes the bytes pending since run: in a"b the quote at index 1 flushes a, then run becomes
    // 2.
    out.append(s.data() + run, i - run);
    run = i + 1;
    switch (c) {
      case '"':
        out.append("\\\"");
        break;
      case '\\':
        out.append("\\\\");
        break;
      case '\n':
        out.append("\\n");
        break;
      case '\r':
        out.append("\\r");
        break;
      case '\t':
        out.append("\\t");
        break;
      default:
        out.append("\\u00");
        out.push_back(kHex[c >> 4]);
        out.push_back(kHex[c & 0x0F]);
    }
  }
  out.append(s.data() + run, s.size() - run);
  out.push_back('"');
}

}  // namespace kestro::net
