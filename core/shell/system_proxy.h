// The desktop's proxy settings, which the web view follows too: asked for
// the core's requests when no proxy variable is set (core/net/proxy_env.h).
#pragma once

#include <optional>
#include <string>

namespace kestro::shell {

// The first proxy the desktop names for `address` ("scheme://host[:port]/"):
// "direct://" or "http://h:p" and the like; nothing when it cannot tell.
// May block briefly (a proxy auto-configuration script): call from a worker.
std::optional<std::string> desktop_proxy_for(const std::string& address);

}  // namespace kestro::shell
