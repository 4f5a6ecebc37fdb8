#pragma once

#include "core/shell/platform.h"

namespace kestro::shell {

// Acts on one tray event. "quit" ends the process (exit status 0) through
// `quit_now`, which lets the page save first and does no further clean-up.
void handle_tray_event(const TrayEvent& event, Platform& platform, const std::function<void()>& quit_now);

enum class CloseAction { Close, AskPage, HideToTray };

// What the window's close button does. With "Minimize to tray" on and a tray
// host showing the icon, the window only hides (the tray's "Quit" ends the
// application); without a host there would be no way back, so it closes as
// usual: the page decides while its close guard is on, else it closes.
CloseAction close_action(bool hide_on_close, bool tray_shown, bool close_guard);

}  // namespace kestro::shell
