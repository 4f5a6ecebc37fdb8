// What the core needs from the desktop platform: one window with a web view
// that serves the embedded interface and carries the bridge, a tray icon, and
// the event loop. One backend per platform implements it (linux/ here).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/result.h"
#include "core/shell/bridge.h"

namespace kestro::shell {

struct TrayItem {
  std::string id;  // empty for a separator
  std::string label;
};

enum class TrayEventKind { MenuItem, LeftClick, Other };

struct TrayEvent {
  TrayEventKind kind = TrayEventKind::Other;
  std::string id;  // the menu item's id for MenuItem
};

struct ShellOptions {
  bool dev_server = false;  // load the interface from the dev server
  bool automation = false;  // allow a WebDriver session to drive the view (tests only)
  std::vector<TrayItem> tray_menu;
};

struct ShellHandlers {
  std::function<void(const TrayEvent&)> on_tray;
  std::function<void()> on_window_destroyed;
  // A command request from the page; respond may be called on any thread.
  std::function<void(BridgeRequest, Bridge::Respond)> on_command;
  std::function<void()> on_setup;
};

class Platform {
 public:
  virtual ~Platform() = default;

  // Creates the tray, the window and its web view. Fails with the reason
  // when the window or the web view cannot be made.
  virtual Status build(const ShellOptions& options, ShellHandlers handlers) = 0;
  // Runs the event loop until the last window is gone.
  virtual void run() = 0;

  // Any thread: runs `work` on the main thread soon.
  virtual void post_to_main(std::function<void()> work) = 0;
  // Any thread: delivers an event to the page (payload is JSON text).
  virtual void emit_to_page(std::string name, std::string payload_json) = 0;

  // Main thread: the main window.
  virtual void show_window() = 0;
  virtual void hide_window() = 0;
  virtual void focus_window() = 0;
  virtual bool window_visible() const = 0;
};

// The backend of the platform this program was built for.
std::unique_ptr<Platform> make_platform();

}  // namespace kestro::shell
