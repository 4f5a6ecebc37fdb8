#include "core/shell/command_table.h"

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
  });
}

}  // namespace kestro::shell
