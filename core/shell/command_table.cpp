#include "core/shell/command_table.h"

#include "core/proxy/fetch_commands.h"
#include "core/proxy/proxy_endpoint.h"
#include "core/shell/greet.h"

namespace kestro::shell {

CommandTable::CommandTable(std::vector<CommandSpec> commands) : commands_(std::move(commands)) {}

const CommandSpec* CommandTable::find(std::string_view name) const {
  for (const auto& command : commands_) {
    if (command.name == name) return &command;
  }
  return nullptr;
}

// Events pushed to the interface (names in core/common/event_names.h):
//   "m3u_download_progress"  text      playlist download progress
//   "download_progress"      number    update download percentage
//   "native-player-exit"     null      the external player ended on its own
//   "reminder-triggered"     object    a programme reminder is due
//   "drag-drop"              object    files dropped onto the window
CommandTable app_command_table() {
  using enum ArgType;
  return CommandTable({
      {"greet", {{"name", Text}}, RunMode::Call,
       [](const Args& a, CommandContext&) -> Outcome { return Reply{greet(a.text("name"))}; }},
      {"proxy_stream", {{"url", Text}}, RunMode::Task,
       [](const Args& a, CommandContext&) -> Outcome {
         auto bytes = proxy::proxy_stream(a.text("url"));
         if (!bytes) return fail(bytes.error());
         return Reply{std::move(bytes).value()};
       }},
      {"proxy_hls_manifest", {{"url", Text}}, RunMode::Task,
       [](const Args& a, CommandContext&) -> Outcome {
         auto text = proxy::proxy_hls_manifest(a.text("url"));
         if (!text) return fail(text.error());
         return Reply{nlohmann::json(std::move(text).value())};
       }},
      {"get_proxy_url", {{"originalUrl", Text}}, RunMode::Call,
       [](const Args& a, CommandContext&) -> Outcome {
         auto url = proxy::get_proxy_url(proxy::process_endpoint(), a.text("originalUrl"));
         if (!url) return fail(url.error());
         return Reply{nlohmann::json(std::move(url).value())};
       }},
      {"get_proxy_port", {}, RunMode::Call,
       [](const Args&, CommandContext&) -> Outcome {
         auto port = proxy::get_proxy_port(proxy::process_endpoint());
         if (!port) return fail(port.error());
         return Reply{nlohmann::json(port.value())};
       }},
  });
}

}  // namespace kestro::shell
