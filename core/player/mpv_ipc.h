// One-shot messages to mpv's JSON control socket (a Unix-domain socket).
#pragma once

#include <string>
#include <string_view>

#include "core/common/result.h"

namespace kestro::player {

// Connects, writes `message` and one line feed, and closes once mpv has
// taken it (mpv's replies are discarded). Fails with "IPC Connect Error: …"
// or "IPC Write Error: …".
Status send_mpv_message(const std::string& socket_path, std::string_view message);

}  // namespace kestro::player
