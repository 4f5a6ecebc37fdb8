/*
 * Checks UTF-8 with simdjson and repairs text only when that check fails. The repair walks the
 * bytes with sequence_at(), copying valid sequences and putting one replacement character for each
 * invalid stretch.
 */
#include "core/common/utf8.h"

#include <simdjson.h>

#include <cstdint>

namespace kestro {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Length of the valid sequence at `at`, or the length of the maximal
// invalid subpart as a negative number.
int sequence_at(std::string_view s, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(s[i]); };
  const std::uint8_t lead = byte(at);
  if (lead < 0x80) return 1;
  int need = 0;
  std::uint8_t lo = 0x80, hi = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    need = 1;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    need = 2;
    // The narrowed second-byte ranges exclude overlong forms (after E0 and F0), surrogates (after
    // ED) and values above U+10FFFF (after F4).
    if (lead == 0xE0) lo = 0xA0;
    if (lead == 0xED) hi = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    need = 3;
    if (lead == 0xF0) lo = 0x90;
    if (lead == 0xF4) hi = 0x8F;
  } else {
    // A stray continuation byte, C0, C1 or anything from F5 up cannot start a sequence and is
    // replaced alone.
    return -1;
  }
  for (int i = 1; i <= need; ++i) {
    if (at + i >= s.size()) return -i;
    const std::uint8_t b = byte(at + i);
    const std::uint8_t min = i == 1 ? lo : 0x80;
    const std::uint8_t max = i == 1 ? hi : 0xBF;
    // The offending byte is not counted, so it is examined again as a possible lead: E2 82 41
    // gives -2, then "A" is kept.
    if (b < min || b > max) return -i;
  }
  return need + 1;
}

std::string replace_invalid(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + 16);
  for (std::size_t at = 0; at < bytes.size();) {
    // The result is never 0, so each pass moves forward.
    const int n = sequence_at(bytes, at);
    if (n > 0) {
      out.append(bytes.substr(at, static_cast<std::size_t>(n)));
      at += static_cast<std::size_t>(n);
    } else {
      out.append(kReplacement);
      at += static_cast<std::size_t>(-n);
    }
  }
  return out;
}

}  // namespace

// simdjson's SIMD check: whole playlists and bodies pass through here.
bool is_valid_utf8(std::string_view bytes) { return simdjson::validate_utf8(bytes.data(), bytes.size()); }

std::string utf8_lossy(std::string_view bytes) {
  if (is_valid_utf8(bytes)) return std::string(bytes);
  return replace_invalid(bytes);
}

std::string utf8_lossy(std::string&& bytes) {
  if (is_valid_utf8(bytes)) return std::move(bytes);
  return replace_invalid(bytes);
}

}  // namespace kestro
