// Application and system facts, process exit and relaunch, addresses,
// programs, dialogs and notifications, with their table rows.
#include <string>
#include <vector>

#include "core/common/cancel.h"
#include "core/shell/app_config.h"
#include "core/shell/greet.h"
#include "core/shell/services/address_scope.h"
#include "core/shell/services/command_support.h"
#include "core/shell/services/service_commands.h"
#include "core/shell/system_info.h"

namespace kestro::shell::services {
namespace {

using nlohmann::json;
using enum ArgType;

// Reports the folders as the services already hold them, each path as a string; nothing is looked
// up or created here.
Outcome app_folders(const Args&, ShellServices& s) {
  return value({{"appData", s.folders.data.string()},
                {"downloads", s.folders.downloads.string()},
                {"home", s.folders.home.string()},
                {"temp", s.folders.temp.string()}});
}

// Both the services and the window platform are fetched before anything starts, so a missing one
// leaves the running application alone. The new instance is started before the exit is requested:
// if the start fails, the error is answered and this instance keeps running.
Outcome relaunch_app(const Args&, CommandContext& c) {
  auto services = shell_services(c);
  if (!services) return fail(services.error());
  auto platform = window_platform(c);
  if (!platform) return fail(platform.error());
  if (auto started = start_new_instance(services.value()->launch_args); !started) return fail(started.error());
  platform.value()->request_exit(0);
  return null_value();
}

// A task: the handler starts asynchronously. The address is checked before
// anything else.
Outcome open_address(const Args& a, CommandContext& c) {
  const std::string& address = a.text("address");
  if (!address_allowed(address)) {
    return fail("Address is not allowed: only mailto:, tel:, http:// and https:// addresses can be opened");
  }
  auto window = window_platform(c);
  if (!window) return fail(window.error());
  Platform* platform = window.value();
  // The lambda captures its own copy of the address and a plain Platform pointer. The task gets
  // its answer when the platform calls `done`, and that Status becomes the command's outcome.
  return from(await_main<Status>(*platform, [platform, address](std::function<void(Status)> done) {
    platform->open_address(address, std::move(done));
  }));
}

// The only program the page can have run: the system's opener, given the
// installer download_update wrote and checked.
Outcome open_update(const Args&, ShellServices& s) {
  // The command takes no arguments: the path comes from the services' checked_update, so the page
  // cannot name a file. Without one the call fails before the opener is reached.
  const auto file = s.checked_update.get();
  if (!file) return fail("No checked update to open");
  return from(open_installer(*file));
}

// A task: waits for the user.
Outcome ask_question(const Args& a, Platform& p) {
  QuestionDialog dialog;
  dialog.title = a.opt_text("title").value_or(std::string(config::kProductName));
  dialog.message = a.text("message");
  const std::string kind = a.opt_text("kind").value_or("info");
  // The match is exact and anything unknown falls back to Info: "error" gives Error, while "Error"
  // or "question" gives Info.
  dialog.kind = kind == "warning" ? DialogKind::Warning : kind == "error" ? DialogKind::Error : DialogKind::Info;
  Platform* platform = &p;
  const bool yes = await_main<bool>(
      p, [platform, dialog](std::function<void(bool)> done) { platform->ask_question(dialog, std::move(done)); });
  return value(yes);
}

}  // namespace

// Appends this group's rows and leaves those already in the table in place. Handlers that take
// ShellServices or Platform are wrapped by with_services or with_platform to fit the row's (Args,
// CommandContext) form; relaunch_app and open_address take the context and fetch what they need
// themselves. An argument's name in a row must match the string its handler asks for.
void add_system_commands(std::vector<CommandSpec>& table) {
  const CommandSpec rows[] = {
      {"greet",
       {{"name", Text}},
       RunMode::Call,
       [](const Args& a, CommandContext&) { return value(greet(a.text("name"))); }},
      // The page gave up on the task call it numbered `id` (see the bridge).
      {"cancel_call",
       {{"id", Text}},
       RunMode::Call,
       [](const Args& a, CommandContext& c) {
         // Without a call registry there is nothing to cancel. The page gets null in either case,
         // so the answer does not tell whether a call was stopped.
         if (c.calls != nullptr) c.calls->cancel(a.text("id"));
         return null_value();
       }},
      {"get_app_version",
       {},
       RunMode::Call,
       [](const Args&, CommandContext&) { return value(std::string(config::kVersion)); }},
      {"get_platform_info",
       {},
       RunMode::Call,
       [](const Args&, CommandContext&) {
         return value({{"platform", os_name()}, {"arch", cpu_arch()}});
       }},
      {"get_app_folders", {}, RunMode::Call, with_services(app_folders)},
      {"exit_app", {{"code", OptI32}}, RunMode::Call, with_platform([](const Args& a, Platform& p) {
         // Without a code the application asks to exit with 0.
         p.request_exit(a.opt_i32("code").value_or(0));
         return null_value();
       })},
      {"relaunch_app", {}, RunMode::Call, relaunch_app},
      {"open_address", {{"address", Text}}, RunMode::Task, open_address},
      {"open_update", {}, RunMode::Transfer, with_services(open_update)},
      {"ask_question",
       {{"message", Text}, {"title", OptText}, {"kind", OptText}},
       RunMode::Task,
       with_platform(ask_question)},
      {"notification_permission", {}, RunMode::Call, with_platform([](const Args&, Platform& p) {
         return value(p.notifications_permitted());
       })},
      {"request_notification_permission", {}, RunMode::Call, with_platform([](const Args&, Platform& p) {
         // Reads the same state as notification_permission, but answers it as a word instead of
         // the value itself.
         return value(p.notifications_permitted() ? "granted" : "denied");
       })},
      {"show_notification",
       {{"title", Text}, {"body", OptText}},
       RunMode::Call,
       with_platform([](const Args& a, Platform& p) {
         // A missing body is shown as an empty text, since the platform call takes both strings.
         p.show_notification(a.text("title"), a.opt_text("body").value_or(""));
         return null_value();
       })},
  };
  table.insert(table.end(), std::begin(rows), std::end(rows));
}

}  // namespace kestro::shell::services
