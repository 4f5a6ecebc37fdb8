// Turning a fetched body into text: the charset named in its Content-Type
// (UTF-8 when none is named or the name is unknown), a byte-order mark
// taking precedence, and every undecodable byte sequence replaced by U+FFFD.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kestro::proxy {

// The `charset` parameter of a Content-Type value, unquoted; nullopt when absent.
std::optional<std::string> charset_of(std::string_view content_type);

// The body as UTF-8.
std::string decode_body_text(std::string_view body, std::optional<std::string_view> content_type);

}  // namespace kestro::proxy
