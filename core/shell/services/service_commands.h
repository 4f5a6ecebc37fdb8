// Bodies of the shell's service commands, each in the command table's
// handler form. Arguments arrive decoded; failures are the texts the
// interface shows.
#pragma once

#include <string_view>
#include <utility>
#include <vector>

#include "core/shell/command_table.h"
#include "core/shell/services/reminders.h"

namespace kestro::shell {
class Platform;
struct WindowEvent;
}  // namespace kestro::shell

namespace kestro::shell::services {

// SQL facility ("plugin:sql|…"): db, query, values.
Outcome sql_load(const Args& a, CommandContext& c);
Outcome sql_execute(const Args& a, CommandContext& c);  // [rows affected, last insert id]
Outcome sql_select(const Args& a, CommandContext& c);
Outcome sql_close(const Args& a, CommandContext& c);
Outcome sql_read_range(const Args& a, CommandContext& c);

// Start with system ("plugin:autostart|…").
Outcome autostart_enable(const Args& a, CommandContext& c);
Outcome autostart_disable(const Args& a, CommandContext& c);
Outcome autostart_is_enabled(const Args& a, CommandContext& c);

// Application and system facts; process exit and relaunch.
Outcome app_version(const Args& a, CommandContext& c);
Outcome platform_info(const Args& a, CommandContext& c);
Outcome app_folders(const Args& a, CommandContext& c);
Outcome exit_app(const Args& a, CommandContext& c);
Outcome relaunch_app(const Args& a, CommandContext& c);

// Text files and folders in scope.
Outcome read_text_file(const Args& a, CommandContext& c);
Outcome write_text_file(const Args& a, CommandContext& c);
Outcome create_dir(const Args& a, CommandContext& c);
Outcome path_exists(const Args& a, CommandContext& c);
Outcome remove_path(const Args& a, CommandContext& c);

// Playlist passwords in the platform credential store.
Outcome credential_set(const Args& a, CommandContext& c);
Outcome credential_get(const Args& a, CommandContext& c);
Outcome credential_delete(const Args& a, CommandContext& c);

// Addresses, programs, dialogs, notifications.
Outcome open_address(const Args& a, CommandContext& c);  // task: the handler starts asynchronously
Outcome run_program(const Args& a, CommandContext& c);
Outcome ask_question(const Args& a, CommandContext& c);  // task: waits for the user
Outcome notification_permission(const Args& a, CommandContext& c);
Outcome request_notification_permission(const Args& a, CommandContext& c);
Outcome show_notification(const Args& a, CommandContext& c);

// The main window and the clipboard: their rows, added to `table`
// (window_commands.cpp).
void add_window_commands(std::vector<CommandSpec>& table);

// Programme reminders.
Outcome schedule_reminder(const Args& a, CommandContext& c);
Outcome cancel_reminder(const Args& a, CommandContext& c);

// What happens when a reminder is due: the "reminder-triggered" event and a
// system notification (when a window exists).
void on_reminder_due(const Reminder& reminder, EventSink& events, Platform* platform);

// The page event for a window event: "window-resized" with the inner size,
// "window-moved" with the outer position (physical pixels), or
// "window-close-requested" with null.
std::pair<std::string_view, nlohmann::json> window_event_message(const WindowEvent& event);

}  // namespace kestro::shell::services
