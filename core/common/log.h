// One-line diagnostics on standard output / standard error. Callers never
// pass credentials here; addresses are masked before they are logged.
#pragma once

#include <string_view>

namespace kestro::log {

void info(std::string_view line);
void warn(std::string_view line);

}  // namespace kestro::log
