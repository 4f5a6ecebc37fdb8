#pragma once

#include "core/shell/platform.h"

namespace kestro::shell {

// Acts on one tray event. "quit" ends the process at once (exit status 0)
// through `quit_now`, without further clean-up.
void handle_tray_event(const TrayEvent& event, Platform& platform, const std::function<void()>& quit_now);

}  // namespace kestro::shell
