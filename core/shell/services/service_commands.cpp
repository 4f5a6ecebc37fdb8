#include "core/shell/services/service_commands.h"

#include <cmath>
#include <future>
#include <memory>

#include "core/common/event_names.h"
#include "core/common/log.h"
#include "core/shell/app_config.h"
#include "core/shell/platform.h"
#include "core/shell/services/address_scope.h"
#include "core/shell/services/file_service.h"
#include "core/shell/services/shell_services.h"
#include "core/shell/system_info.h"

namespace kestro::shell {

PathScope interface_file_scope(const AppFolders& folders) {
  return {folders.data, {folders.data, folders.home, folders.downloads, folders.temp}};
}

namespace services {
namespace {

using nlohmann::json;

Outcome value(json v) { return Reply{std::move(v)}; }
Outcome null_value() { return Reply{json(nullptr)}; }
Outcome from(const Status& status) { return status ? null_value() : Outcome(fail(status.error())); }

Result<ShellServices*> shell_services(CommandContext& c) {
  if (c.services == nullptr) return fail("shell services are not available");
  return c.services;
}

Result<Platform*> window_platform(CommandContext& c) {
  if (c.platform == nullptr) return fail("window services are not available");
  return c.platform;
}

// Runs `start` on the main thread and waits (on this worker) for the answer
// it gives through its callback.
template <class T>
T await_main(Platform& platform, std::function<void(std::function<void(T)>)> start) {
  auto promise = std::make_shared<std::promise<T>>();
  auto future = promise->get_future();
  platform.post_to_main(
      [start = std::move(start), promise] { start([promise](T answer) { promise->set_value(std::move(answer)); }); });
  return future.get();
}

// `auto& var = *expr` when expr (a Result of a pointer) holds one; otherwise
// the command fails with its text.
#define KESTRO_NEED(var, expr)                \
  auto var##_r = (expr);                      \
  if (!var##_r) return fail(var##_r.error()); \
  auto& var = *var##_r.value()

}  // namespace

// ---- SQL facility

Outcome sql_load(const Args& a, CommandContext& c) {
  KESTRO_NEED(s, shell_services(c));
  auto name = s.sql->load(a.text("db"));
  if (!name) return fail(name.error());
  return value(name.value());
}

Outcome sql_execute(const Args& a, CommandContext& c) {
  KESTRO_NEED(s, shell_services(c));
  auto result = s.sql->execute(a.text("db"), a.text("query"), a.json("values"));
  if (!result) return fail(result.error());
  return value(json::array({result->rows_affected, result->last_insert_id}));
}

Outcome sql_select(const Args& a, CommandContext& c) {
  KESTRO_NEED(s, shell_services(c));
  auto rows = s.sql->select(a.text("db"), a.text("query"), a.json("values"));
  if (!rows) return fail(rows.error());
  return value(std::move(rows.value()));
}

Outcome sql_read_range(const Args& a, CommandContext& c) {
  KESTRO_NEED(s, shell_services(c));
  const double rowid = a.opt_number("rowid").value_or(-1);
  if (rowid != static_cast<double>(static_cast<std::int64_t>(rowid))) return fail("rowid must be a whole number");
  auto bytes = s.sql->read_range(a.text("db"), a.text("table"), a.text("column"), static_cast<std::int64_t>(rowid),
                                 a.opt_u32("offset").value_or(0), a.opt_u32("length").value_or(1u << 20));
  if (!bytes) return fail(bytes.error());
  return Reply{Bytes{std::move(bytes.value())}};
}

Outcome sql_close(const Args& a, CommandContext& c) {
  KESTRO_NEED(s, shell_services(c));
  return value(s.sql->close(a.opt_text("db")));
}

// ---- start with system

Outcome autostart_enable(const Args&, CommandContext& c) {
  KESTRO_NEED(s, shell_services(c));
  return from(s.autostart->enable());
}

Outcome autostart_disable(const Args&, CommandContext& c) {
  KESTRO_NEED(s, shell_services(c));
  return from(s.autostart->disable());
}

Outcome autostart_is_enabled(const Args&, CommandContext& c) {
  KESTRO_NEED(s, shell_services(c));
  auto enabled = s.autostart->is_enabled();
  if (!enabled) return fail(enabled.error());
  return value(enabled.value());
}

// ---- application and system

Outcome app_version(const Args&, CommandContext&) { return value(std::string(config::kVersion)); }

Outcome platform_info(const Args&, CommandContext&) { return value({{"platform", os_name()}, {"arch", cpu_arch()}}); }

Outcome app_folders(const Args&, CommandContext& c) {
  KESTRO_NEED(s, shell_services(c));
  return value({{"appData", s.folders.data.string()},
                {"downloads", s.folders.downloads.string()},
                {"home", s.folders.home.string()},
                {"temp", s.folders.temp.string()}});
}

Outcome exit_app(const Args& a, CommandContext& c) {
  KESTRO_NEED(p, window_platform(c));
  p.request_exit(a.opt_i32("code").value_or(0));
  return null_value();
}

Outcome relaunch_app(const Args&, CommandContext& c) {
  KESTRO_NEED(s, shell_services(c));
  KESTRO_NEED(p, window_platform(c));
  if (auto started = start_new_instance(s.launch_args); !started) return fail(started.error());
  p.request_exit(0);
  return null_value();
}

// ---- files

Outcome read_text_file(const Args& a, CommandContext& c) {
  KESTRO_NEED(s, shell_services(c));
  auto text = files::read_text(a.text("path"), s.file_scope);
  if (!text) return fail(text.error());
  return value(std::move(text.value()));
}

Outcome write_text_file(const Args& a, CommandContext& c) {
  KESTRO_NEED(s, shell_services(c));
  return from(files::write_text(a.text("path"), a.text("contents"), s.file_scope));
}

Outcome create_dir(const Args& a, CommandContext& c) {
  KESTRO_NEED(s, shell_services(c));
  return from(files::create_dir(a.text("path"), s.file_scope));
}

Outcome path_exists(const Args& a, CommandContext& c) {
  KESTRO_NEED(s, shell_services(c));
  return value(files::exists(a.text("path"), s.file_scope));
}

Outcome remove_path(const Args& a, CommandContext& c) {
  KESTRO_NEED(s, shell_services(c));
  return from(files::remove(a.text("path"), s.file_scope));
}

// ---- credentials

Outcome credential_set(const Args& a, CommandContext& c) {
  KESTRO_NEED(s, shell_services(c));
  return from(s.credentials->set(a.text("playlistId"), a.text("password")));
}

Outcome credential_get(const Args& a, CommandContext& c) {
  KESTRO_NEED(s, shell_services(c));
  auto password = s.credentials->get(a.text("playlistId"));
  if (!password) return fail(password.error());
  return password->has_value() ? value(*password.value()) : null_value();
}

Outcome credential_delete(const Args& a, CommandContext& c) {
  KESTRO_NEED(s, shell_services(c));
  return from(s.credentials->remove(a.text("playlistId")));
}

// ---- addresses, programs, dialogs, notifications

Outcome open_address(const Args& a, CommandContext& c) {
  const std::string& address = a.text("address");
  if (!address_allowed(address)) {
    return fail("Address is not allowed: only mailto:, tel:, http:// and https:// addresses can be opened");
  }
  KESTRO_NEED(p, window_platform(c));
  Platform* platform = &p;
  return from(await_main<Status>(
      p, [platform, address](std::function<void(Status)> done) { platform->open_address(address, std::move(done)); }));
}

Outcome run_program(const Args& a, CommandContext&) {
  const std::string& program = a.text("program");
  if (!program_allowed(program)) return fail("Program is not allowed: " + program);
  std::vector<std::string> args;
  const json& list = a.json("args");
  if (!list.is_null()) {
    if (!list.is_array()) return fail("Failed to run " + program + ": `args` must be a list of texts");
    for (const auto& arg : list) {
      if (!arg.is_string()) return fail("Failed to run " + program + ": `args` must be a list of texts");
      args.push_back(arg.get<std::string>());
    }
  }
  auto output = shell::run_program(program, args);
  if (!output) return fail(output.error());
  return value({{"code", output->code}, {"stdout", output->stdout_text}, {"stderr", output->stderr_text}});
}

Outcome ask_question(const Args& a, CommandContext& c) {
  KESTRO_NEED(p, window_platform(c));
  QuestionDialog dialog;
  dialog.title = a.opt_text("title").value_or(std::string(config::kProductName));
  dialog.message = a.text("message");
  const std::string kind = a.opt_text("kind").value_or("info");
  dialog.kind = kind == "warning" ? DialogKind::Warning : kind == "error" ? DialogKind::Error : DialogKind::Info;
  Platform* platform = &p;
  const bool yes = await_main<bool>(
      p, [platform, dialog](std::function<void(bool)> done) { platform->ask_question(dialog, std::move(done)); });
  return value(yes);
}

Outcome notification_permission(const Args&, CommandContext& c) {
  KESTRO_NEED(p, window_platform(c));
  return value(p.notifications_permitted());
}

Outcome request_notification_permission(const Args&, CommandContext& c) {
  KESTRO_NEED(p, window_platform(c));
  return value(p.notifications_permitted() ? "granted" : "denied");
}

Outcome show_notification(const Args& a, CommandContext& c) {
  KESTRO_NEED(p, window_platform(c));
  p.show_notification(a.text("title"), a.opt_text("body").value_or(""));
  return null_value();
}

// ---- window

namespace {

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

}  // namespace

Outcome window_scale_factor(const Args&, CommandContext& c) {
  KESTRO_NEED(p, window_platform(c));
  return value(p.scale_factor());
}

Outcome window_inner_size(const Args&, CommandContext& c) {
  KESTRO_NEED(p, window_platform(c));
  return value(size_json(p.inner_size()));
}

Outcome window_outer_size(const Args&, CommandContext& c) {
  KESTRO_NEED(p, window_platform(c));
  return value(size_json(p.outer_size()));
}

Outcome window_outer_position(const Args&, CommandContext& c) {
  KESTRO_NEED(p, window_platform(c));
  return value(position_json(p.outer_position()));
}

Outcome window_set_size(const Args& a, CommandContext& c) {
  KESTRO_NEED(p, window_platform(c));
  auto size = logical_pair(a, "width", "height", p.scale_factor());
  if (!size) return fail("Failed to set the window size: " + size.error());
  if (size->first <= 0 || size->second <= 0) return fail("Failed to set the window size: the size must be positive");
  p.set_inner_size({size->first, size->second});
  return null_value();
}

Outcome window_set_position(const Args& a, CommandContext& c) {
  KESTRO_NEED(p, window_platform(c));
  auto position = logical_pair(a, "x", "y", p.scale_factor());
  if (!position) return fail("Failed to set the window position: " + position.error());
  p.set_outer_position({position->first, position->second});
  return null_value();
}

Outcome window_minimize(const Args&, CommandContext& c) {
  KESTRO_NEED(p, window_platform(c));
  p.minimize();
  return null_value();
}

Outcome window_unminimize(const Args&, CommandContext& c) {
  KESTRO_NEED(p, window_platform(c));
  p.unminimize();
  return null_value();
}

Outcome window_is_minimized(const Args&, CommandContext& c) {
  KESTRO_NEED(p, window_platform(c));
  return value(p.is_minimized());
}

Outcome window_show(const Args&, CommandContext& c) {
  KESTRO_NEED(p, window_platform(c));
  p.show_window();
  return null_value();
}

Outcome window_hide(const Args&, CommandContext& c) {
  KESTRO_NEED(p, window_platform(c));
  p.hide_window();
  return null_value();
}

Outcome window_focus(const Args&, CommandContext& c) {
  KESTRO_NEED(p, window_platform(c));
  p.focus_window();
  return null_value();
}

Outcome window_is_visible(const Args&, CommandContext& c) {
  KESTRO_NEED(p, window_platform(c));
  return value(p.window_visible());
}

Outcome window_set_fullscreen(const Args& a, CommandContext& c) {
  KESTRO_NEED(p, window_platform(c));
  p.set_fullscreen(a.opt_flag("fullscreen").value_or(false));
  return null_value();
}

Outcome window_is_fullscreen(const Args&, CommandContext& c) {
  KESTRO_NEED(p, window_platform(c));
  return value(p.is_fullscreen());
}

Outcome window_set_always_on_top(const Args& a, CommandContext& c) {
  KESTRO_NEED(p, window_platform(c));
  p.set_always_on_top(a.opt_flag("alwaysOnTop").value_or(false));
  return null_value();
}

Outcome window_is_always_on_top(const Args&, CommandContext& c) {
  KESTRO_NEED(p, window_platform(c));
  return value(p.is_always_on_top());
}

Outcome window_set_close_guard(const Args& a, CommandContext& c) {
  KESTRO_NEED(p, window_platform(c));
  p.set_close_guard(a.opt_flag("enabled").value_or(false));
  return null_value();
}

Outcome window_close(const Args&, CommandContext& c) {
  KESTRO_NEED(p, window_platform(c));
  p.close_window();
  return null_value();
}

Outcome window_keep_open(const Args&, CommandContext& c) {
  KESTRO_NEED(p, window_platform(c));
  p.keep_window_open();
  return null_value();
}

// ---- clipboard

Outcome clipboard_read_text(const Args&, CommandContext& c) {
  KESTRO_NEED(p, window_platform(c));
  Platform* platform = &p;
  auto text =
      await_main<std::optional<std::string>>(p, [platform](std::function<void(std::optional<std::string>)> done) {
        platform->read_clipboard_text(std::move(done));
      });
  return text ? value(*text) : null_value();
}

Outcome clipboard_write_text(const Args& a, CommandContext& c) {
  KESTRO_NEED(p, window_platform(c));
  p.write_clipboard_text(a.text("text"));
  return null_value();
}

// ---- reminders

Outcome schedule_reminder(const Args& a, CommandContext& c) {
  KESTRO_NEED(s, shell_services(c));
  auto reminder = parse_reminder(a.json("reminder"));
  if (!reminder) return fail("Failed to schedule reminder: " + reminder.error());
  auto key = reminder_key(reminder->id);
  s.reminders->schedule(std::move(reminder.value()), std::move(key.value()));
  return null_value();
}

Outcome cancel_reminder(const Args& a, CommandContext& c) {
  KESTRO_NEED(s, shell_services(c));
  auto key = reminder_key(a.json("reminderId"));
  if (!key) return fail("Failed to cancel reminder: " + key.error());
  s.reminders->cancel(key.value());
  return null_value();
}

void on_reminder_due(const Reminder& reminder, EventSink& events, Platform* platform) {
  events.emit(event_names::kReminderTriggered, triggered_payload(reminder));
  if (platform == nullptr) return;
  const NotificationText text = reminder_notification(reminder, now_ms());
  platform->post_to_main([platform, text] { platform->show_notification(text.title, text.body); });
}

std::pair<std::string_view, json> window_event_message(const WindowEvent& event) {
  switch (event.kind) {
    case WindowEventKind::Resized:
      return {event_names::kWindowResized, size_json(event.size)};
    case WindowEventKind::Moved:
      return {event_names::kWindowMoved, position_json(event.position)};
    case WindowEventKind::CloseRequested:
      break;
  }
  return {event_names::kWindowCloseRequested, json(nullptr)};
}

}  // namespace services
}  // namespace kestro::shell
