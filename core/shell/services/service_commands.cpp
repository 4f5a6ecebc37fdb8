/*
 * Carries out the interface's commands for databases, autostart, files, credentials, programs,
 * dialogs, notifications and reminders. Bodies that need the services or the window fetch them
 * from the command context first and fail with a text when they are absent. They then read the
 * decoded arguments, call the service and turn its result into a reply, passing its error text on.
 * No state is kept here between calls; it lives in the services. on_reminder_due runs the other
 * way, from a due reminder out to the page and the desktop.
 */
#include "core/shell/services/service_commands.h"

#include <future>
#include <memory>

#include "core/common/event_names.h"
#include "core/common/log.h"
#include "core/shell/app_config.h"
#include "core/shell/platform.h"
#include "core/shell/services/address_scope.h"
#include "core/shell/services/command_support.h"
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

Result<ShellServices*> shell_services(CommandContext& c) {
  if (c.services == nullptr) return fail("shell services are not available");
  return c.services;
}

Result<Platform*> window_platform(CommandContext& c) {
  if (c.platform == nullptr) return fail("window services are not available");
  return c.platform;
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
  // Declares `s` as a reference to the services, or returns from the command with the error text,
  // so the lines below can use it unchecked. The macro expands to several statements, so it cannot
  // be the body of an `if` without braces.
  KESTRO_NEED(s, shell_services(c));
  auto name = s.sql->load(a.text("db"));
  if (!name) return fail(name.error());
  return value(name.value());
}

Outcome sql_execute(const Args& a, CommandContext& c) {
  KESTRO_NEED(s, shell_services(c));
  auto result = s.sql->execute(a.text("db"), a.text("query"), a.json("values"));
  if (!result) return fail(result.error());
  // The page reads this pair by position: rows affected first, last insert id second.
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
  // An omitted rowid becomes -1, which passes the whole-number check below and goes to the lookup
  // like any other id.
  const double rowid = a.opt_number("rowid").value_or(-1);
  // The number arrives as a double. Casting to an integer and back exposes a fraction: 12.5
  // becomes 12 and is refused, while 12.0 comes back equal.
  if (rowid != static_cast<double>(static_cast<std::int64_t>(rowid))) return fail("rowid must be a whole number");
  // The defaults read from the start of the cell, up to 1,048,576 bytes (1 << 20).
  auto bytes = s.sql->read_range(a.text("db"), a.text("table"), a.text("column"), static_cast<std::int64_t>(rowid),
                                 a.opt_u32("offset").value_or(0), a.opt_u32("length").value_or(1u << 20));
  if (!bytes) return fail(bytes.error());
  return Reply{Bytes{std::move(bytes.value())}};
}

Outcome sql_close(const Args& a, CommandContext& c) {
  KESTRO_NEED(s, shell_services(c));
  // Without `db` every open database is closed. The reply tells whether there was anything to
  // close.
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
  // An omitted code exits with 0, the usual sign of success.
  p.request_exit(a.opt_i32("code").value_or(0));
  return null_value();
}

Outcome relaunch_app(const Args&, CommandContext& c) {
  KESTRO_NEED(s, shell_services(c));
  // Both lookups come before the new instance is started. Otherwise a missing window would leave a
  // second instance running beside one that cannot be asked to exit.
  KESTRO_NEED(p, window_platform(c));
  // If the start fails, the command returns here and the current instance keeps running.
  if (auto started = start_new_instance(s.launch_args); !started) return fail(started.error());
  p.request_exit(0);
  return null_value();
}

// ---- files

Outcome read_text_file(const Args& a, CommandContext& c) {
  KESTRO_NEED(s, shell_services(c));
  // The five file commands hand the path on as received, together with the scope. A new file
  // command must pass the scope too, as nothing in this function checks the path.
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
  // Two layers are unpacked: a failed lookup has already returned its error above, while a lookup
  // that found no password answers null. The page can so tell "none stored" from "could not read".
  return password->has_value() ? value(*password.value()) : null_value();
}

Outcome credential_delete(const Args& a, CommandContext& c) {
  KESTRO_NEED(s, shell_services(c));
  return from(s.credentials->remove(a.text("playlistId")));
}

// ---- addresses, programs, dialogs, notifications

Outcome open_address(const Args& a, CommandContext& c) {
  const std::string& address = a.text("address");
  // Checked before the window is looked up, so a refused address gets this text even when there is
  // no window.
  if (!address_allowed(address)) {
    return fail("Address is not allowed: only mailto:, tel:, http:// and https:// addresses can be opened");
  }
  KESTRO_NEED(p, window_platform(c));
  Platform* platform = &p;
  // The lambda captures the address by copy and the platform as a pointer, so it holds no
  // reference into this function's frame.
  return from(await_main<Status>(
      p, [platform, address](std::function<void(Status)> done) { platform->open_address(address, std::move(done)); }));
}

Outcome run_program(const Args& a, CommandContext&) {
  const std::string& program = a.text("program");
  // The name is checked before the arguments are looked at, and nothing is started until both have
  // passed.
  if (!program_allowed(program)) return fail("Program is not allowed: " + program);
  std::vector<std::string> args;
  const json& list = a.json("args");
  // A null `args` means no arguments. Any other value must be a list.
  if (!list.is_null()) {
    if (!list.is_array()) return fail("Failed to run " + program + ": `args` must be a list of texts");
    for (const auto& arg : list) {
      // Other types are refused, not converted: ["-v", 3] fails the whole call and the program
      // does not run.
      if (!arg.is_string()) return fail("Failed to run " + program + ": `args` must be a list of texts");
      args.push_back(arg.get<std::string>());
    }
  }
  // The `shell::` is needed: inside this namespace the plain name finds this command itself, which
  // hides the function of the same name one level up.
  auto output = shell::run_program(program, args);
  if (!output) return fail(output.error());
  // The exit code travels inside a successful reply, so the page has to look at `code` to learn
  // how the program ended.
  return value({{"code", output->code}, {"stdout", output->stdout_text}, {"stderr", output->stderr_text}});
}

Outcome ask_question(const Args& a, CommandContext& c) {
  KESTRO_NEED(p, window_platform(c));
  QuestionDialog dialog;
  dialog.title = a.opt_text("title").value_or(std::string(config::kProductName));
  dialog.message = a.text("message");
  const std::string kind = a.opt_text("kind").value_or("info");
  // Any kind other than "warning" or "error", a misspelt one included, is shown as information.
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
  // Makes the same query as notification_permission, but answers with a text, "granted" or
  // "denied".
  return value(p.notifications_permitted() ? "granted" : "denied");
}

Outcome show_notification(const Args& a, CommandContext& c) {
  KESTRO_NEED(p, window_platform(c));
  p.show_notification(a.text("title"), a.opt_text("body").value_or(""));
  return null_value();
}

// ---- reminders

Outcome schedule_reminder(const Args& a, CommandContext& c) {
  KESTRO_NEED(s, shell_services(c));
  auto reminder = parse_reminder(a.json("reminder"));
  if (!reminder) return fail("Failed to schedule reminder: " + reminder.error());
  // parse_reminder has already accepted this id through reminder_key, so the key is certain to
  // hold a value.
  auto key = reminder_key(reminder->id);
  s.reminders->schedule(std::move(reminder.value()), std::move(key.value()));
  return null_value();
}

Outcome cancel_reminder(const Args& a, CommandContext& c) {
  KESTRO_NEED(s, shell_services(c));
  auto key = reminder_key(a.json("reminderId"));
  // An id that is neither a text nor a whole number fails here, before the scheduler is touched.
  if (!key) return fail("Failed to cancel reminder: " + key.error());
  s.reminders->cancel(key.value());
  return null_value();
}

void on_reminder_due(const Reminder& reminder, EventSink& events, Platform* platform) {
  // Sent first and without regard to the window, so the page hears of the reminder even when no
  // notification can be shown.
  events.emit(event_names::kReminderTriggered, triggered_payload(reminder));
  if (platform == nullptr) return;
  // The minutes are counted now, when the reminder is due, and not when the main thread gets round
  // to showing the text.
  const NotificationText text = reminder_notification(reminder, now_ms());
  platform->post_to_main([platform, text] { platform->show_notification(text.title, text.body); });
}

}  // namespace services
}  // namespace kestro::shell
