// Programme reminders: the interface hands over reminders with a due time;
// when one is due the scheduler calls `fire` once with it (on its own
// thread). Nothing is persisted: the interface registers its reminders
// again at every start.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "core/common/result.h"

namespace kestro::shell {

struct Reminder {
  nlohmann::json id;  // the interface's key (a number or a text), echoed back
  std::string program_title;
  std::string channel_name;
  double start_time = 0;     // ms since the epoch
  double reminder_time = 0;  // ms since the epoch
};

// From the `reminder` argument of schedule_reminder.
Result<Reminder> parse_reminder(const nlohmann::json& value);
// The key of a reminder id (a number or a text); fails for anything else.
Result<std::string> reminder_key(const nlohmann::json& id);
// Payload of the "reminder-triggered" event.
nlohmann::json triggered_payload(const Reminder& reminder);

struct NotificationText {
  std::string title;
  std::string body;
};
// The system notification shown when a reminder is due at `now_ms`.
NotificationText reminder_notification(const Reminder& reminder, double now_ms);

double now_ms();

class ReminderScheduler {
 public:
  using Fire = std::function<void(const Reminder&)>;

  explicit ReminderScheduler(Fire fire);
  ~ReminderScheduler();
  ReminderScheduler(const ReminderScheduler&) = delete;
  ReminderScheduler& operator=(const ReminderScheduler&) = delete;

  // Replaces a reminder with the same id. One already due fires at once.
  void schedule(Reminder reminder, std::string key);
  // False when no reminder had that key.
  bool cancel(const std::string& key);
  std::size_t pending() const;

 private:
  void loop();

  Fire fire_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::map<std::string, Reminder> reminders_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace kestro::shell
