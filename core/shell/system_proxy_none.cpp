// Platforms without a backend for the desktop's proxy settings: the
// environment's variables alone decide.
#include "core/shell/system_proxy.h"

namespace kestro::shell {

std::optional<std::string> desktop_proxy_for(const std::string&) { return std::nullopt; }

}  // namespace kestro::shell
