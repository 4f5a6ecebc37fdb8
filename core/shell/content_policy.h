#pragma once

#include <string>

namespace kestro::shell {

// The Content-Security-Policy header sent with the interface's pages.
std::string content_security_policy();

}  // namespace kestro::shell
