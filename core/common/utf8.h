// UTF-8 validation and lossy decoding: each maximal invalid subpart becomes
// one U+FFFD, as web browsers and most standard libraries do.
#pragma once

#include <string>
#include <string_view>

namespace kestro {

bool is_valid_utf8(std::string_view bytes);

std::string utf8_lossy(std::string_view bytes);
// Valid text moves through without a copy.
std::string utf8_lossy(std::string&& bytes);
inline std::string utf8_lossy(const char* bytes) { return utf8_lossy(std::string_view(bytes)); }

}  // namespace kestro
