// What the core needs from the desktop platform: one window with a web view
// that serves the embedded interface and carries the bridge, a tray icon, and
// the event loop. Every method is pure, so a backend that forgets one does not
// build. One backend per platform implements it; the files of each:
//
//   Linux  linux/gtk_platform.cpp   Platform itself: window, web view, dialogs, clipboard, exit
//          linux/uri_schemes.cpp    the web view's app:// (interface) and ipc:// (bridge) schemes
//          linux/tray_linux.cpp, desktop_notifications.cpp, window_manager.cpp, main_thread.cpp
//                                   tray, notifications, window-manager facts, the main loop's queue
//          linux/folders_linux.cpp, credential_store_linux.cpp, autostart_linux.cpp,
//          system_info_linux.cpp    folders.h, credential_store.h, autostart.h, system_info.h
//          mpris_linux.cpp          media_controls.h (MPRIS 2 over GDBus)
//   others media_controls_none.cpp  media_controls.h (nothing)
//
// Tests use the one fake of tests/core/shell/fake_platform.h.
#pragma once

#include <functional>
#include <memory>
#include <optional>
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

// Window geometry in physical (device) pixels unless a name says logical.
struct WindowSize {
  int width = 0;
  int height = 0;
};
struct WindowPosition {
  int x = 0;
  int y = 0;
};

enum class WindowEventKind { Resized, Moved, CloseRequested, QuitRequested };

struct WindowEvent {
  WindowEventKind kind = WindowEventKind::Resized;
  WindowSize size;          // Resized: the new inner size
  WindowPosition position;  // Moved: the new outer position
};

enum class DialogKind { Info, Warning, Error };

struct QuestionDialog {
  std::string title;
  std::string message;
  DialogKind kind = DialogKind::Info;
};

struct TrayEvent {
  TrayEventKind kind = TrayEventKind::Other;
  std::string id;  // the menu item's id for MenuItem
};

struct ShellOptions {
  bool dev_server = false;               // load the interface from the dev server
  bool automation = false;               // allow a WebDriver session to drive the view (tests only)
  std::vector<std::string> launch_args;  // the arguments this process was started with
  std::vector<TrayItem> tray_menu;
};

struct ShellHandlers {
  std::function<void(const TrayEvent&)> on_tray;
  std::function<void()> on_window_destroyed;
  // A command request from the page; respond may be called on any thread.
  std::function<void(BridgeRequest, Bridge::Respond)> on_command;
  std::function<void()> on_setup;
  // Resized, moved, and a close or quit request when the close guard is on.
  std::function<void(const WindowEvent&)> on_window_event;
  // SIGTERM (a logout, a service manager): the application ends as by "Quit".
  std::function<void()> on_terminate;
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

  // Main thread: window operations for the interface.
  virtual double scale_factor() const = 0;
  virtual WindowSize inner_size() const = 0;
  virtual WindowSize outer_size() const = 0;
  virtual WindowPosition outer_position() const = 0;
  virtual void set_inner_size(WindowSize logical) = 0;
  virtual void set_outer_position(WindowPosition logical) = 0;
  virtual void minimize() = 0;
  virtual void unminimize() = 0;
  virtual bool is_minimized() const = 0;
  virtual void set_fullscreen(bool fullscreen) = 0;
  virtual bool is_fullscreen() const = 0;
  virtual void set_always_on_top(bool on_top) = 0;
  virtual bool is_always_on_top() const = 0;
  // While the guard is on, the close button does not close the window but
  // reports WindowEventKind::CloseRequested; close_window() then closes it,
  // or keep_window_open() keeps it. A page that gives neither answer within
  // kCloseAnswerTimeMs (hung, or busy for that long) does not keep the window
  // open: it closes anyway.
  virtual void set_close_guard(bool on) = 0;
  virtual void close_window() = 0;
  virtual void keep_window_open() = 0;
  // While on, the close button hides the window to the tray when a tray host
  // shows the icon (close_action in tray_events.h).
  virtual void set_hide_on_close(bool on) = 0;
  // Ends the application ("Quit", SIGTERM) once the page has saved what it
  // holds: with the close guard on it reports WindowEventKind::QuitRequested
  // and runs `end` when the page calls quit_ready() or kCloseAnswerTimeMs has
  // passed; without the guard (no page listening) at once. `end` runs once;
  // a second request while waiting changes nothing.
  virtual void quit_after_page(std::function<void()> end) = 0;
  virtual void quit_ready() = 0;

  // Main thread: system services. `done` runs later on the main thread.
  virtual void write_clipboard_text(const std::string& text) = 0;
  virtual void read_clipboard_text(std::function<void(std::optional<std::string>)> done) = 0;
  virtual void ask_question(const QuestionDialog& dialog, std::function<void(bool yes)> done) = 0;
  virtual void show_notification(const std::string& title, const std::string& body) = 0;
  virtual bool notifications_permitted() const = 0;
  virtual void open_address(const std::string& address, std::function<void(Status)> done) = 0;

  // Main thread: closes the window and ends the event loop; run() then
  // returns and the process ends with exit_status().
  virtual void request_exit(int status) = 0;
  virtual int exit_status() const = 0;
};

inline constexpr int kCloseAnswerTimeMs = 2000;

// The backend of the platform this program was built for.
std::unique_ptr<Platform> make_platform();

}  // namespace kestro::shell
