// The shell's service command families. Each adds its rows (name, argument
// keys and types, run mode, body) to the command table from the file that
// holds its bodies, so adding a command touches one file. Arguments arrive
// decoded; failures are the texts the interface shows.
#pragma once

#include <string_view>
#include <utility>
#include <vector>

#include "core/shell/command_table.h"
#include "core/shell/services/media_session.h"
#include "core/shell/services/reminders.h"

namespace kestro::shell {
class Platform;
struct WindowEvent;
}  // namespace kestro::shell

namespace kestro::shell::services {

void add_sql_commands(std::vector<CommandSpec>& table);         // sql_commands.cpp
void add_autostart_commands(std::vector<CommandSpec>& table);   // autostart_commands.cpp
void add_file_commands(std::vector<CommandSpec>& table);        // file_commands.cpp
void add_credential_commands(std::vector<CommandSpec>& table);  // credential_commands.cpp
void add_system_commands(std::vector<CommandSpec>& table);      // system_commands.cpp
void add_reminder_commands(std::vector<CommandSpec>& table);    // reminder_commands.cpp
void add_window_commands(std::vector<CommandSpec>& table);      // window_commands.cpp (and the clipboard)
void add_media_commands(std::vector<CommandSpec>& table);       // media_commands.cpp

// What happens when a reminder is due: the "reminder-triggered" event and a
// system notification (when a window exists).
void on_reminder_due(const Reminder& reminder, EventSink& events, Platform* platform);

// A request of the desktop's media controls (main thread): Raise shows the
// window; the others go to the page as "media-control".
void on_media_action(MediaAction action, EventSink& events, Platform* platform);

// The page event for a window event: "window-resized" with the inner size,
// "window-moved" with the outer position (physical pixels), or
// "window-close-requested" with null.
std::pair<std::string_view, nlohmann::json> window_event_message(const WindowEvent& event);

}  // namespace kestro::shell::services
