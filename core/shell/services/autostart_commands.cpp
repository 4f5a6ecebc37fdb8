// Start with system ("plugin:autostart|…"), with its table rows.
#include "core/shell/services/command_support.h"
#include "core/shell/services/service_commands.h"

namespace kestro::shell::services {

void add_autostart_commands(std::vector<CommandSpec>& table) {
  // All three rows take no arguments and run as Task, not on the Call path.
  const CommandSpec rows[] = {
      {"plugin:autostart|enable", {}, RunMode::Task, with_services([](const Args&, ShellServices& s) {
         // Enabling and disabling report only success or failure, so their status goes through
         // from(); is_enabled carries a value and goes through answer().
         return from(s.autostart->enable());
       })},
      {"plugin:autostart|disable", {}, RunMode::Task, with_services([](const Args&, ShellServices& s) {
         return from(s.autostart->disable());
       })},
      {"plugin:autostart|is_enabled", {}, RunMode::Task, with_services([](const Args&, ShellServices& s) {
         return answer(s.autostart->is_enabled());
       })},
  };
  table.insert(table.end(), std::begin(rows), std::end(rows));
}

}  // namespace kestro::shell::services
