// Which addresses the interface may hand to the system's handler.
#pragma once

#include <string_view>

namespace kestro::shell {

// "mailto:", "tel:", "http://" or "https://", then at least one word
// character and at least one further character. Control characters and
// spaces are never allowed.
bool address_allowed(std::string_view address);

}  // namespace kestro::shell
