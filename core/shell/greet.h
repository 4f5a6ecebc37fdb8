/*
 * Builds the greeting line around a name, which goes in unchanged.
 */
#pragma once

#include <string>
#include <string_view>

namespace kestro::shell {

inline std::string greet(std::string_view name) { return "Hello, " + std::string(name) + "! Welcome to KestroIPT!"; }

}  // namespace kestro::shell
