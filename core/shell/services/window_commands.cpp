// The main window's commands and events, with their table rows.
// Events (geometry in physical pixels):
//   "window-resized"          {width, height}, the inner size
//   "window-moved"            {x, y}, the outer position
//   "window-close-requested"  null: the close button was pressed while the close guard is on;
//                             the page answers with window_close or window_keep_open within two
//                             seconds, else the window closes anyway
//   "app-quit-requested"      null: "Quit" or SIGTERM while the close guard is on; the page saves
//                             and answers with app_quit_ready within two seconds, else the
//                             application ends anyway
//   "drag-drop"               files dropped onto the window (sent by the platform backend)
#include <cmath>
#include <optional>
#include <string>

#include "core/common/event_names.h"
#include "core/shell/services/command_support.h"
#include "core/shell/services/service_commands.h"

namespace kestro::shell::services {
namespace {

using nlohmann::json;
using enum ArgType;

json size_json(WindowSize s) { return {{"width", s.width}, {"height", s.height}}; }
json position_json(WindowPosition p) { return {{"x", p.x}, {"y", p.y}}; }

// Width/height or x/y in logical pixels, or in physical pixels when
// `physical` is set (divided by the scale factor).
Result<std::pair<int, int>> logical_pair(const Args& a, const char* first, const char* second, double scale) {
  const auto x = a.opt_number(first);
  const auto y = a.opt_number(second);
  if (!x || !y || !std::isfinite(*x) || !std::isfinite(*y)) {
    return fail(std::string("expected numbers `") + first + "` and `" + second + "`");
  }
  const double divisor = a.opt_flag("physical").value_or(false) && scale > 0 ? scale : 1.0;
  return std::pair<int, int>{static_cast<int>(std::lround(*x / divisor)), static_cast<int>(std::lround(*y / divisor))};
}

// A command that does one thing to the window and answers null.
CommandSpec action(std::string name, void (Platform::*act)()) {
  return {std::move(name), {}, RunMode::Call, with_platform([act](const Args&, Platform& p) {
            (p.*act)();
            return null_value();
          })};
}

// A command that answers one fact about the window.
template <class T>
CommandSpec query(std::string name, T (Platform::*ask)() const) {
  return {std::move(name), {}, RunMode::Call, with_platform([ask](const Args&, Platform& p) {
            return value(json((p.*ask)()));
          })};
}

// A command that sets one switch of the window from a flag (absent: off).
CommandSpec toggle(std::string name, std::string flag, void (Platform::*set)(bool)) {
  return {std::move(name), {{flag, OptFlag}}, RunMode::Call, with_platform([set, flag](const Args& a, Platform& p) {
            (p.*set)(a.opt_flag(flag).value_or(false));
            return null_value();
          })};
}

Outcome set_size(const Args& a, Platform& p) {
  auto size = logical_pair(a, "width", "height", p.scale_factor());
  if (!size) return fail("Failed to set the window size: " + size.error());
  if (size->first <= 0 || size->second <= 0) return fail("Failed to set the window size: the size must be positive");
  p.set_inner_size({size->first, size->second});
  return null_value();
}

Outcome set_position(const Args& a, Platform& p) {
  auto position = logical_pair(a, "x", "y", p.scale_factor());
  if (!position) return fail("Failed to set the window position: " + position.error());
  p.set_outer_position({position->first, position->second});
  return null_value();
}

Outcome read_clipboard(const Args&, Platform& p) {
  Platform* platform = &p;
  auto text =
      await_main<std::optional<std::string>>(p, [platform](std::function<void(std::optional<std::string>)> done) {
        platform->read_clipboard_text(std::move(done));
      });
  return text ? value(*text) : null_value();
}

}  // namespace

void add_window_commands(std::vector<CommandSpec>& table) {
  const CommandSpec rows[] = {
      {"window_scale_factor", {}, RunMode::Call, with_platform([](const Args&, Platform& p) {
         return value(p.scale_factor());
       })},
      {"window_inner_size", {}, RunMode::Call, with_platform([](const Args&, Platform& p) {
         return value(size_json(p.inner_size()));
       })},
      {"window_outer_size", {}, RunMode::Call, with_platform([](const Args&, Platform& p) {
         return value(size_json(p.outer_size()));
       })},
      {"window_outer_position", {}, RunMode::Call, with_platform([](const Args&, Platform& p) {
         return value(position_json(p.outer_position()));
       })},
      {"window_set_size",
       {{"width", OptNumber}, {"height", OptNumber}, {"physical", OptFlag}},
       RunMode::Call,
       with_platform(set_size)},
      {"window_set_position",
       {{"x", OptNumber}, {"y", OptNumber}, {"physical", OptFlag}},
       RunMode::Call,
       with_platform(set_position)},
      action("window_minimize", &Platform::minimize),
      action("window_unminimize", &Platform::unminimize),
      query("window_is_minimized", &Platform::is_minimized),
      action("window_show", &Platform::show_window),
      action("window_hide", &Platform::hide_window),
      action("window_focus", &Platform::focus_window),
      query("window_is_visible", &Platform::window_visible),
      toggle("window_set_fullscreen", "fullscreen", &Platform::set_fullscreen),
      query("window_is_fullscreen", &Platform::is_fullscreen),
      toggle("window_set_always_on_top", "alwaysOnTop", &Platform::set_always_on_top),
      query("window_is_always_on_top", &Platform::is_always_on_top),
      toggle("window_set_close_guard", "enabled", &Platform::set_close_guard),
      action("window_close", &Platform::close_window),
      action("window_keep_open", &Platform::keep_window_open),
      toggle("window_set_hide_on_close", "enabled", &Platform::set_hide_on_close),
      action("app_quit_ready", &Platform::quit_ready),
      // The clipboard's owner may be another program: a task that waits.
      {"clipboard_read_text", {}, RunMode::Task, with_platform(read_clipboard)},
      {"clipboard_write_text", {{"text", Text}}, RunMode::Call, with_platform([](const Args& a, Platform& p) {
         p.write_clipboard_text(a.text("text"));
         return null_value();
       })},
  };
  table.insert(table.end(), std::begin(rows), std::end(rows));
}

std::pair<std::string_view, json> window_event_message(const WindowEvent& event) {
  switch (event.kind) {
    case WindowEventKind::Resized:
      return {event_names::kWindowResized, size_json(event.size)};
    case WindowEventKind::Moved:
      return {event_names::kWindowMoved, position_json(event.position)};
    case WindowEventKind::QuitRequested:
      return {event_names::kAppQuitRequested, json(nullptr)};
    case WindowEventKind::CloseRequested:
      break;
  }
  return {event_names::kWindowCloseRequested, json(nullptr)};
}

}  // namespace kestro::shell::services
