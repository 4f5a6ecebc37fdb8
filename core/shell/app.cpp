#include "core/shell/app.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "core/common/cancel.h"
#include "core/common/task_runtime.h"
#include "core/net/proxy_env.h"
#include "core/shell/app_config.h"
#include "core/shell/bridge.h"
#include "core/shell/command_table.h"
#include "core/shell/dispatcher.h"
#include "core/shell/folders.h"
#include "core/shell/hooks.h"
#include "core/shell/platform.h"
#include "core/shell/services/service_commands.h"
#include "core/shell/services/shell_services.h"
#include "core/shell/system_proxy.h"
#include "core/shell/tray_events.h"

namespace kestro::shell {
namespace {

class PageEvents final : public EventSink {
 public:
  explicit PageEvents(Platform& platform) : platform_(platform) {}
  void emit(std::string_view name, const nlohmann::json& payload) override {
    platform_.emit_to_page(std::string(name), payload.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  }

 private:
  Platform& platform_;
};

bool has_flag(int argc, char** argv, std::string_view flag) {
  for (int i = 1; i < argc; ++i) {
    if (argv[i] == flag) return true;
  }
  return false;
}

[[noreturn]] void end_process(int status) {
  hooks::on_quit();
  std::fflush(stdout);
  std::fflush(stderr);
  // Background tasks and the relay end with the process; nothing waits for
  // a request that may still be in flight. Programs still running (curl,
  // gpgv) get their parent-death signal.
  std::_Exit(status);
}

#ifdef KESTRO_DEV_SERVER_BUILD
constexpr bool kDevServer = true;
#else
constexpr bool kDevServer = false;
#endif

}  // namespace

int run(int argc, char** argv) {
  ShellOptions options;
  options.dev_server = kDevServer;
  // Only the WebDriver used by the end-to-end tests passes this.
  options.automation = has_flag(argc, argv, "--automation");
  options.tray_menu = {
      {std::string(config::kTrayShowId), "Show"}, {"", ""}, {std::string(config::kTrayQuitId), "Quit"}};
  for (int i = 1; i < argc; ++i) options.launch_args.emplace_back(argv[i]);

  // Before any request: the core's requests follow the desktop's proxy
  // settings as the web view does, unless a proxy variable is set.
  net::set_system_proxy_lookup(desktop_proxy_for);
  TaskRuntime runtime;
  auto platform = make_platform();
  PageEvents events(*platform);

  ShellServices services;
  services.folders = app_folders();
  services.file_scope = interface_file_scope(services.folders);
  services.launch_args = options.launch_args;
  services.sql = std::make_unique<sql::SqlFacility>(services.folders.config);
  services.credentials = make_credential_store();
  services.autostart = make_autostart();
  services.reminders = std::make_unique<ReminderScheduler>(
      [&events, p = platform.get()](const Reminder& reminder) { services::on_reminder_due(reminder, events, p); });
  services.media = make_media_controls(
      [&events, p = platform.get()](MediaAction action) { services::on_media_action(action, events, p); });

  CallRegistry calls;
  CommandContext context{events, &runtime, platform.get(), &services, &calls};
  const CommandTable table = app_command_table();
  Dispatcher dispatcher(table, runtime, context);
  std::vector<std::string> origins{std::string(config::kAppOrigin)};
  if (options.dev_server) origins.emplace_back(config::kDevServerOrigin);
  Bridge bridge(dispatcher, origins);

  ShellHandlers handlers;
  // "Quit" and SIGTERM end the process without further clean-up (a running
  // external player is left alone), once the page has saved what it holds.
  const auto quit = [p = platform.get()] { p->quit_after_page([] { end_process(0); }); };
  handlers.on_tray = [&](const TrayEvent& event) { handle_tray_event(event, *platform, quit); };
  handlers.on_terminate = quit;
  handlers.on_command = [&](BridgeRequest request, Bridge::Respond respond) {
    bridge.handle(std::move(request), std::move(respond));
  };
  handlers.on_setup = [&] { hooks::on_setup(runtime); };
  handlers.on_window_destroyed = [] { hooks::on_window_destroyed(); };
  handlers.on_window_event = [&](const WindowEvent& event) {
    const auto [name, payload] = services::window_event_message(event);
    events.emit(name, payload);
  };

  if (auto built = platform->build(options, std::move(handlers)); !built) {
    std::fprintf(stderr, "error while running KestroIPT application: %s\n", built.error().c_str());
    end_process(1);
  }
  platform->run();
  end_process(platform->exit_status());
}

}  // namespace kestro::shell
