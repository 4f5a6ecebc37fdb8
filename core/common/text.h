// Small text helpers shared by the core's modules.
#pragma once

#include <string>
#include <string_view>

namespace kestro {

// Every byte except A–Z a–z 0–9 - . _ ~ as %XX (upper-case hex).
std::string percent_encode(std::string_view text);

// ASCII letters to lower case; other bytes unchanged.
std::string ascii_lowercase(std::string_view text);

// Without leading and trailing spaces and tabs.
std::string_view trim_blanks(std::string_view text);

}  // namespace kestro
