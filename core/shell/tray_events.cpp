/*
 * Maps tray clicks and menu choices to window calls on the platform, and picks what the close
 * button does. Neither function keeps state of its own.
 */
#include "core/shell/tray_events.h"

#include "core/shell/app_config.h"

namespace kestro::shell {

void handle_tray_event(const TrayEvent& event, Platform& platform, const std::function<void()>& quit_now) {
  switch (event.kind) {
    case TrayEventKind::MenuItem:
      if (event.id == config::kTrayShowId) {
        platform.show_window();
        platform.focus_window();
      } else if (event.id == config::kTrayQuitId) {
        quit_now();
      }
      return;
    case TrayEventKind::LeftClick:
      // Asks the platform at each click instead of remembering, so a window hidden by another path
      // is shown by the next click.
      if (platform.window_visible()) {
        platform.hide_window();
      } else {
        platform.show_window();
        platform.focus_window();
      }
      return;
    case TrayEventKind::Other:
      return;
  }
}

CloseAction close_action(bool hide_on_close, bool tray_shown, bool close_guard) {
  if (hide_on_close && tray_shown) return CloseAction::HideToTray;
  return close_guard ? CloseAction::AskPage : CloseAction::Close;
}

}  // namespace kestro::shell
