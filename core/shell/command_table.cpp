/*
 * Holds the command rows and looks them up by name. app_command_table gathers the rows of each
 * family into one vector and moves it into the table, which offers no way to change them
 * afterwards.
 */
#include "core/shell/command_table.h"

#include "core/shell/command_families.h"
#include "core/shell/guide_command.h"
#include "core/shell/guide_parse_command.h"
#include "core/shell/m3u_source_command.h"
#include "core/shell/services/service_commands.h"
#include "core/shell/stored_guide_commands.h"

namespace kestro::shell {

CommandTable::CommandTable(std::vector<CommandSpec> commands) : commands_(std::move(commands)) {}

// Compares names exactly, in row order, so with a duplicate name the earlier row wins. The pointer
// refers into commands_ and is kept by work the dispatcher has queued, so the table must outlive
// that work.
const CommandSpec* CommandTable::find(std::string_view name) const {
  for (const auto& command : commands_) {
    if (command.name == name) return &command;
  }
  return nullptr;
}

// Every family adds its rows beside its bodies; the events each family sends
// are named in its file.
CommandTable app_command_table() {
  std::vector<CommandSpec> rows;
  services::add_system_commands(rows);
  add_net_commands(rows);
  add_guide_download_command(rows);
  add_m3u_source_commands(rows);
  add_player_commands(rows);
  add_proxy_commands(rows);
  services::add_sql_commands(rows);
  services::add_autostart_commands(rows);
  services::add_file_commands(rows);
  services::add_credential_commands(rows);
  services::add_reminder_commands(rows);
  services::add_window_commands(rows);
  services::add_media_commands(rows);
  add_guide_parse_command(rows);
  add_stored_guide_commands(rows);
  return CommandTable(std::move(rows));
}

}  // namespace kestro::shell
