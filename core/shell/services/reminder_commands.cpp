// Programme reminders, with their table rows, and what happens when one is due.
// Event: "reminder-triggered" (the reminder) when one is due.
#include "core/common/event_names.h"
#include "core/shell/services/command_support.h"
#include "core/shell/services/service_commands.h"

namespace kestro::shell::services {
namespace {

Outcome schedule_reminder(const Args& a, ShellServices& s) {
  auto reminder = parse_reminder(a.json("reminder"));
  if (!reminder) return fail("Failed to schedule reminder: " + reminder.error());
  // `key` is used without a check because parse_reminder already ran reminder_key on the same id
  // and refuses a reminder when that fails. Loosening that check would break this line.
  auto key = reminder_key(reminder->id);
  s.reminders->schedule(std::move(reminder.value()), std::move(key.value()));
  return null_value();
}

Outcome cancel_reminder(const Args& a, ShellServices& s) {
  auto key = reminder_key(a.json("reminderId"));
  if (!key) return fail("Failed to cancel reminder: " + key.error());
  // The result is dropped, so cancelling a reminder that has fired or was never scheduled still
  // succeeds.
  s.reminders->cancel(key.value());
  return null_value();
}

}  // namespace

void add_reminder_commands(std::vector<CommandSpec>& table) {
  using enum ArgType;
  const CommandSpec rows[] = {
      {"schedule_reminder", {{"reminder", Json}}, RunMode::Call, with_services(schedule_reminder)},
      {"cancel_reminder", {{"reminderId", Json}}, RunMode::Call, with_services(cancel_reminder)},
  };
  table.insert(table.end(), std::begin(rows), std::end(rows));
}

void on_reminder_due(const Reminder& reminder, EventSink& events, Platform* platform) {
  events.emit(event_names::kReminderTriggered, triggered_payload(reminder));
  // Without a window only the notification is skipped; the event has already gone out.
  if (platform == nullptr) return;
  const NotificationText text = reminder_notification(reminder, now_ms());
  // The lambda holds its own copy of the text, because the scheduler's reminder is gone once this
  // function returns. The platform is held as a bare pointer, so it must outlive the posted task.
  platform->post_to_main([platform, text] { platform->show_notification(text.title, text.body); });
}

}  // namespace kestro::shell::services
