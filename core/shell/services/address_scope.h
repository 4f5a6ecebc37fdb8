// Which addresses the interface may hand to the system's handler, and which
// programs it may run.
#pragma once

#include <string_view>

namespace kestro::shell {

// "mailto:", "tel:", "http://" or "https://", then at least one word
// character and at least one further character. Control characters and
// spaces are never allowed.
bool address_allowed(std::string_view address);

// The programs the interface may run, by bare name: "open", "cmd", "curl".
bool program_allowed(std::string_view program);

}  // namespace kestro::shell
