/*
 * Decides whether an address may be opened by matching its scheme against a fixed list, then
 * checking the text after it.
 */
#include "core/shell/services/address_scope.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace kestro::shell {
namespace {

// Bytes from 0x80 up count as word characters, so a name starting with a non-ASCII UTF-8 letter
// passes.
bool is_word_char(unsigned char c) { return std::isalnum(c) != 0 || c == '_' || c >= 0x80; }

}  // namespace

bool address_allowed(std::string_view address) {
  constexpr std::array<std::string_view, 4> kPrefixes = {"mailto:", "tel:", "http://", "https://"};
  const auto prefix = std::find_if(kPrefixes.begin(), kPrefixes.end(), [&](std::string_view p) {
    if (address.size() < p.size()) return false;
    for (std::size_t i = 0; i < p.size(); ++i) {
      if (std::tolower(static_cast<unsigned char>(address[i])) != p[i]) return false;
    }
    return true;
  });
  if (prefix == kPrefixes.end()) return false;
  const std::string_view rest = address.substr(prefix->size());
  if (rest.size() < 2 || !is_word_char(static_cast<unsigned char>(rest[0]))) return false;
  return std::none_of(rest.begin(), rest.end(), [](char c) {
    // Where char is signed, UTF-8 bytes would be negative without this cast and be refused as
    // control characters.
    const auto u = static_cast<unsigned char>(c);
    return u <= 0x20 || u == 0x7f;
  });
}

}  // namespace kestro::shell
