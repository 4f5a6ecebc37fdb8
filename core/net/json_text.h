// JSON string literals written straight into a growing text, for the large
// answers built without a JSON library's objects (playlists, cache rows).
#pragma once

#include <string>
#include <string_view>

namespace kestro::net {

// `text` (UTF-8) as a quoted JSON string: quotes, backslashes and control
// characters escaped, everything else as it is.
void append_json_string(std::string& out, std::string_view text);

}  // namespace kestro::net
