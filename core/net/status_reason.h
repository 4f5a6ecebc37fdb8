// The standard reason phrase of an HTTP status code.
#pragma once

#include <string>
#include <string_view>

namespace kestro::net {

// Empty when the code has no standard phrase.
std::string_view reason_phrase(long status);

// "404 Not Found"; just the code when it has no standard phrase.
std::string status_text(long status);

}  // namespace kestro::net
