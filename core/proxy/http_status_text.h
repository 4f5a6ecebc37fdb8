// Standard reason phrases of HTTP status codes.
#pragma once

#include <string>
#include <string_view>

namespace kestro::proxy {

// "Not Found" for 404; empty for a code without a registered phrase.
std::string_view reason_phrase(unsigned status);

// "404 Not Found"; "599 <unknown status code>" when the code has none.
std::string status_text(unsigned status);

}  // namespace kestro::proxy
