// The shell's native HTTP request for the interface (http_get): what the
// page's own fetch could not read without the server's cross-origin
// headers, such as the update server's release list.
#pragma once

#include <chrono>
#include <string>

#include "core/common/reply.h"

namespace kestro::net {

inline constexpr std::chrono::milliseconds kNativeHttpDefaultLimit{30000};

// GET `url` within `limit`: {"status": code, "body": text (UTF-8, invalid
// bytes replaced)} for any status; fails only when no answer came.
Outcome http_get(const std::string& url, std::chrono::milliseconds limit);

}  // namespace kestro::net
